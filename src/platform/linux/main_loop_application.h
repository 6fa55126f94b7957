#pragma once

#include <string_view>

#include <glib.h>

#include "platform/application.h"

namespace quillbar::platform::linux_desktop {

// The application's main loop.
class MainLoopApplication final : public Application {
 public:
  MainLoopApplication();
  MainLoopApplication(const MainLoopApplication&) = delete;
  MainLoopApplication& operator=(const MainLoopApplication&) = delete;
  ~MainLoopApplication() override;

  // From now on SIGINT and SIGTERM end the loop as Quit does. GLib serves
  // them from a thread it starts here, so a process that confines itself
  // calls this afterwards and the thread is born confined.
  void endOnTerminationSignals();

  void terminate() override;
  // Ends the loop with exit status 1 after one line on standard error.
  void fail(std::string_view reason);
  // Runs until terminated; gives the process's exit status.
  int run();

 private:
  GMainLoop* loop_;
  guint interruptSource_ = 0;
  guint terminateSource_ = 0;
  int exitStatus_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
