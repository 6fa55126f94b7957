#include "platform/linux/main_loop_application.h"

#include <glib-unix.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

// SIGHUP is a terminal or a session closing: an end like SIGTERM. A signal
// the parent set to be ignored stays so; only SIGTERM is always ours, as a
// service manager's way to stop quillbar.
sigset_t terminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  for (int signal : {SIGINT, SIGHUP}) {
    struct sigaction action = {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) sigaddset(&signals, signal);
  }
  return signals;
}

}  // namespace

void MainLoopApplication::holdTerminationSignals() {
  const sigset_t signals = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

MainLoopApplication::MainLoopApplication() : loop_(g_main_loop_new(nullptr, FALSE)) {}

MainLoopApplication::~MainLoopApplication() {
  signalSource_.reset();
  if (signalDescriptor_ >= 0) close(signalDescriptor_);
  g_main_loop_unref(loop_);
}

void MainLoopApplication::endOnTerminationSignals() {
  if (signalSource_) return;
  holdTerminationSignals();
  const sigset_t signals = terminationSignals();
  signalDescriptor_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signalDescriptor_ < 0) {
    // Their default action still ends the process, if not with status 0.
    reportProblem(std::string("cannot read SIGTERM, SIGINT and SIGHUP on the main loop, so they kill quillbar: "
                              "signalfd: ") +
                  std::strerror(errno));
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    return;
  }
  GSource* source = g_unix_fd_source_new(signalDescriptor_, G_IO_IN);
  // Before whatever else is ready in the same turn of the loop: a start
  // told to stop does no more of its work.
  g_source_set_priority(source, G_PRIORITY_HIGH);
  signalSource_ = attachSource(source, g_main_loop_get_context(loop_), G_SOURCE_FUNC(onTerminationSignal), this);
}

gboolean MainLoopApplication::onTerminationSignal(gint descriptor, GIOCondition, gpointer self) {
  auto& application = *static_cast<MainLoopApplication*>(self);
  // Read to the end, so that the descriptor is no longer readable; the
  // first signal is the one that ended the loop.
  signalfd_siginfo received;
  while (read(descriptor, &received, sizeof received) == static_cast<ssize_t>(sizeof received)) {
    if (!application.ended_) application.endingSignal_ = static_cast<int>(received.ssi_signo);
    application.terminate();
  }
  return G_SOURCE_CONTINUE;
}

void MainLoopApplication::terminate() {
  ended_ = true;
  g_main_loop_quit(loop_);
}

void MainLoopApplication::fail(std::string_view reason) {
  reportProblem(reason);
  exitStatus_ = 1;
  terminate();
}

int MainLoopApplication::run() {
  // g_main_loop_run forgets a quit that came before it.
  if (!ended_) g_main_loop_run(loop_);
  return exitStatus_;
}

}  // namespace quillbar::platform::linux_desktop
