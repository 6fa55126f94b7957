#pragma once

#include <string_view>

#include <glib.h>

#include "platform/application.h"

namespace quillbar::platform::linux_desktop {

// The application's main loop. SIGINT and SIGTERM end it as Quit does.
class MainLoopApplication final : public Application {
 public:
  MainLoopApplication();
  MainLoopApplication(const MainLoopApplication&) = delete;
  MainLoopApplication& operator=(const MainLoopApplication&) = delete;
  ~MainLoopApplication() override;

  void terminate() override;
  // Ends the loop with exit status 1 after one line on standard error.
  void fail(std::string_view reason);
  // Runs until terminated; gives the process's exit status.
  int run();

 private:
  GMainLoop* loop_;
  guint interruptSource_;
  guint terminateSource_;
  int exitStatus_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
