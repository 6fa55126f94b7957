#pragma once

namespace quillbar::platform {

class Application {
 public:
  virtual ~Application() = default;

  // Ends the application once control is back in the main loop.
  virtual void terminate() = 0;
};

}  // namespace quillbar::platform
