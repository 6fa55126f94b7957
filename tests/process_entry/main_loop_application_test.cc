#include "platform/linux/main_loop_application.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <string>

#include "support/captured_standard_error.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::MainLoopApplication;

bool isBlocked(int signal) {
  sigset_t blocked;
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  return sigismember(&blocked, signal) == 1;
}

// Each test leaves the thread's signal mask, and SIGINT's and SIGHUP's
// actions, as it found them; they start at their default, as they would in
// a quillbar started from a terminal.
class TerminationSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    pthread_sigmask(SIG_BLOCK, nullptr, &savedMask_);
    for (int signal : {SIGINT, SIGHUP}) sigaction(signal, nullptr, &savedActions_[signal == SIGINT ? 0 : 1]);
    for (int signal : {SIGINT, SIGHUP}) ::signal(signal, SIG_DFL);
  }
  void TearDown() override {
    sigaction(SIGINT, &savedActions_[0], nullptr);
    sigaction(SIGHUP, &savedActions_[1], nullptr);
    pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
  }

  // Runs the application, ending it after the time-out if nothing else
  // does: its exit status, or -1 for the time-out.
  static int runFor(MainLoopApplication& application, std::chrono::milliseconds timeout) {
    struct Guard {
      MainLoopApplication& application;
      bool timedOut = false;
    } guard{application};
    const guint source = g_timeout_add(
        static_cast<guint>(timeout.count()),
        [](gpointer data) {
          auto& fired = *static_cast<Guard*>(data);
          fired.timedOut = true;
          fired.application.terminate();
          return G_SOURCE_REMOVE;
        },
        &guard);
    const int status = application.run();
    if (!guard.timedOut) g_source_remove(source);
    return guard.timedOut ? -1 : status;
  }

 private:
  sigset_t savedMask_;
  struct sigaction savedActions_[2];
};

struct SignalCase {
  const char* description;
  int signal;
};

class HeldSignal : public TerminationSignals, public ::testing::WithParamInterface<SignalCase> {};

// Sent to this thread alone: another thread of the test process, not held,
// would take it and die of it.
TEST_P(HeldSignal, OneThatCameBeforeTheLoopEndsItWithStatusZeroOnceItRuns) {
  MainLoopApplication::holdTerminationSignals();
  ASSERT_TRUE(isBlocked(GetParam().signal));
  pthread_kill(pthread_self(), GetParam().signal);
  MainLoopApplication application;
  application.endOnTerminationSignals();
  EXPECT_EQ(runFor(application, 5s), 0);
}

INSTANTIATE_TEST_SUITE_P(EachSignal, HeldSignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         DescribedCaseName{});

class IgnoredSignal : public TerminationSignals, public ::testing::WithParamInterface<SignalCase> {};

// One that the parent left ignored (nohup, a shell's background job) stays
// ignored; the others are still held.
TEST_P(IgnoredSignal, IsNotHeldAndTheOthersAre) {
  const int ignored = GetParam().signal;
  ::signal(ignored, SIG_IGN);
  MainLoopApplication::holdTerminationSignals();
  EXPECT_FALSE(isBlocked(ignored));
  for (int other : {SIGTERM, SIGINT, SIGHUP}) {
    if (other != ignored) {
      EXPECT_TRUE(isBlocked(other)) << strsignal(other);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LeftIgnored, IgnoredSignal,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGHUP", SIGHUP}),
                         DescribedCaseName{});

// Out of descriptors, the loop cannot read them: they are let through to
// their default action, which still ends the process.
TEST_F(TerminationSignals, WithoutADescriptorForThemTheyAreLetThroughAfterOneLine) {
  MainLoopApplication application;
  // clang's UndefinedBehaviorSanitizer checks a member call's object type
  // through a pipe the first time it sees the type, and out of descriptors
  // takes it as invalid: a call it sees first (a quit of a loop that does
  // not run) keeps that check from the one under test.
  application.terminate();
  CapturedStandardError errors;
  const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  struct rlimit saved = {};
  getrlimit(RLIMIT_NOFILE, &saved);
  struct rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  application.endOnTerminationSignals();
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(errors.text(),
            "quillbar: cannot read SIGTERM, SIGINT and SIGHUP on the main loop, so they kill quillbar: signalfd: "
            "Too many open files\n");
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) EXPECT_FALSE(isBlocked(signal)) << signal;
}

}  // namespace
}  // namespace quillbar::testing
