#pragma once

#include <functional>

namespace quillbar::platform {

class Timers {
 public:
  virtual ~Timers() = default;

  // Runs the action on the main loop every interval until the process ends.
  virtual void scheduleRepeating(double intervalSeconds, std::function<void()> action) = 0;
};

}  // namespace quillbar::platform
