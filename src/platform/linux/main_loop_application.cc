#include "platform/linux/main_loop_application.h"

#include <glib-unix.h>

#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

gboolean terminateOnSignal(gpointer data) {
  static_cast<MainLoopApplication*>(data)->terminate();
  return G_SOURCE_CONTINUE;
}

}  // namespace

MainLoopApplication::MainLoopApplication() : loop_(g_main_loop_new(nullptr, FALSE)) {}

MainLoopApplication::~MainLoopApplication() {
  for (guint source : {interruptSource_, terminateSource_}) {
    if (source != 0) g_source_remove(source);
  }
  g_main_loop_unref(loop_);
}

void MainLoopApplication::endOnTerminationSignals() {
  if (interruptSource_ != 0) return;
  interruptSource_ = g_unix_signal_add(SIGINT, terminateOnSignal, this);
  terminateSource_ = g_unix_signal_add(SIGTERM, terminateOnSignal, this);
}

void MainLoopApplication::terminate() { g_main_loop_quit(loop_); }

void MainLoopApplication::fail(std::string_view reason) {
  reportProblem(reason);
  exitStatus_ = 1;
  g_main_loop_quit(loop_);
}

int MainLoopApplication::run() {
  g_main_loop_run(loop_);
  return exitStatus_;
}

}  // namespace quillbar::platform::linux_desktop
