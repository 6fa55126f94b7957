#pragma once

#include <string_view>

namespace quillbar::platform {

class Application {
 public:
  virtual ~Application() = default;

  // Ends the application once control is back in the main loop.
  virtual void terminate() = 0;
  // As terminate, with a failure status, after one line on standard error
  // saying why.
  virtual void fail(std::string_view reason) = 0;
};

}  // namespace quillbar::platform
