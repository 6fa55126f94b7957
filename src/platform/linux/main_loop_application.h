#pragma once

#include <optional>
#include <string_view>

#include <glib.h>

#include "platform/application.h"
#include "platform/linux/owned_glib_source.h"

namespace quillbar::platform::linux_desktop {

// The application's main loop.
class MainLoopApplication final : public Application {
 public:
  // Holds SIGTERM, SIGINT and SIGHUP back from the calling thread and from
  // every thread it starts later, so that one sent while quillbar starts
  // waits for the loop instead of killing the process. Called first thing
  // in main, before any thread is started. SIGINT and SIGHUP that the parent
  // left ignored (nohup, a shell's background job) stay ignored.
  static void holdTerminationSignals();

  MainLoopApplication();
  MainLoopApplication(const MainLoopApplication&) = delete;
  MainLoopApplication& operator=(const MainLoopApplication&) = delete;
  ~MainLoopApplication() override;

  // From now on the held signals end the loop as Quit does, one that came
  // before as soon as the loop runs. They are read from a signalfd on the
  // loop: no thread of GLib's to serve them, no handler to interrupt.
  void endOnTerminationSignals();

  void terminate() override;
  // Ends the loop with exit status 1 after one line on standard error.
  void fail(std::string_view reason) override;
  // Runs until terminated, or not at all when terminated already; gives
  // the process's exit status.
  int run();
  // The status run() gave, or 1 once fail() has been called since.
  int exitStatus() const { return exitStatus_; }
  // The number of the held signal that ended the loop; none when the loop
  // ended otherwise or before one came.
  std::optional<int> endingSignal() const { return endingSignal_; }

 private:
  static gboolean onTerminationSignal(gint descriptor, GIOCondition condition, gpointer self);

  GMainLoop* loop_;
  int signalDescriptor_ = -1;
  OwnedGlibSource signalSource_;
  int exitStatus_ = 0;
  std::optional<int> endingSignal_;
  bool ended_ = false;
};

}  // namespace quillbar::platform::linux_desktop
