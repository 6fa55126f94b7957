#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/temporary_tree.h"

namespace quillbar::platform::linux_desktop {
namespace {

// A thread that is already running when the process confines itself, as
// GDBus's and GLib's are. It waits in read() until told to run its check.
class WaitingThread {
 public:
  WaitingThread(const char* name, bool blocksAllSignals, std::function<std::string()> check) {
    if (pipe(wakeUp_) != 0) throw std::runtime_error("pipe failed");
    thread_ = std::thread([this, name, blocksAllSignals, check = std::move(check)] {
      pthread_setname_np(pthread_self(), name);
      if (blocksAllSignals) {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
      }
      started_.store(true);
      char byte = 0;
      // The confinement signal must not break this read (SA_RESTART).
      const ssize_t count = read(wakeUp_[0], &byte, 1);
      result_ = count == 1 ? check() : std::string("read interrupted; ");
    });
    while (!started_.load()) std::this_thread::yield();
  }

  std::string runCheck() {
    if (write(wakeUp_[1], "x", 1) != 1) return "wake-up failed; ";
    thread_.join();
    return result_;
  }

 private:
  int wakeUp_[2] = {-1, -1};
  std::atomic<bool> started_{false};
  std::string result_;
  std::thread thread_;
};

std::string createFile(const std::filesystem::path& path) {
  return std::to_string(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600) >= 0 ? 0 : errno);
}

TEST(ThreadConfinement, ConfinesThreadsThatRunAlreadyAndNamesThoseItCannot) {
  if (auto reason = missingLandlock(landlock_abi::first, "confinement")) GTEST_SKIP() << *reason;
  const TemporaryTree tree;
  EXPECT_EQ(runInForkedChild([&] {
              WaitingThread worker("worker", false, [&] {
                return expectFailure("create from the worker", EACCES,
                                     [&] { return open((tree.root() / "worker").c_str(), O_CREAT | O_WRONLY, 0600); });
              });
              // Reports whether it could create a file: it was left unconfined.
              WaitingThread blocker("blocker", true, [&] { return createFile(tree.root() / "blocker"); });
              const ConfinementReport report = confineProcess({});
              std::string failures = expectTrue("enforced", report.landlockEnforced);
              if (report.usedAbi < landlock_abi::threadSync) {
                failures += expectTrue(
                    "report names the blocker: " + report.text(),
                    report.text().find("not confined: thread 'blocker' blocks signals") != std::string::npos);
                failures += expectTrue("two threads confined: " + report.text(), report.confinedThreadCount == 2);
                failures += expectTrue("the blocker is unconfined, as reported", blocker.runCheck() == "0");
              } else {
                failures += expectTrue("complete with thread sync: " + report.text(), report.complete());
                failures += expectTrue("the blocker is confined", blocker.runCheck() == std::to_string(EACCES));
              }
              failures += worker.runCheck();
              return failures;
            }),
            "");
}

TEST(ThreadConfinement, ThreadsStartedAfterwardsInheritTheConfinement) {
  if (auto reason = missingLandlock(landlock_abi::first, "confinement")) GTEST_SKIP() << *reason;
  const TemporaryTree tree;
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = confineWithLandlock({});
              std::thread([&] {
                failures += expectTrue("a new thread cannot create a file",
                                       createFile(tree.root() / "new") == std::to_string(EACCES));
              }).join();
              return failures;
            }),
            "");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
