#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glib.h>

#include "platform/timers.h"

namespace quillbar::platform::linux_desktop {

// Repeating timers on the GLib main loop.
class GlibTimers final : public Timers {
 public:
  GlibTimers() = default;
  GlibTimers(const GlibTimers&) = delete;
  GlibTimers& operator=(const GlibTimers&) = delete;
  ~GlibTimers() override;

  void scheduleRepeating(double intervalSeconds, std::function<void()> action) override;

 private:
  struct Timer {
    guint sourceId;
    std::function<void()> action;
  };
  std::vector<std::unique_ptr<Timer>> timers_;
};

}  // namespace quillbar::platform::linux_desktop
