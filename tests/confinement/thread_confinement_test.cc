/*
 * Checks which threads a confinement covers by letting them try to create a file: the text is "0"
 * when that works and the errno, here EACCES, when it is refused. One test starts a thread before
 * the confinement and holds it in a pipe read until afterwards, since its fate depends on the
 * kernel's Landlock ABI. The other starts two threads after the confinement, one from within the
 * other, and expects both to inherit it. The confinement happens in a forked child, so the test
 * process itself stays unconfined.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/temporary_tree.h"

namespace quillbar::platform::linux_desktop {
namespace {

// A thread that already runs when the process confines itself. It waits in
// read() until told to run its check.
class WaitingThread {
 public:
  // Returns only once the thread runs and bears its name, because the failure line is expected to
  // quote that name. Linux takes at most 15 characters for it.
  WaitingThread(const char* name, std::function<std::string()> check) {
    if (pipe(wakeUp_) != 0) throw std::runtime_error("pipe failed");
    thread_ = std::thread([this, name, check = std::move(check)] {
      pthread_setname_np(pthread_self(), name);
      started_.store(true);
      char byte = 0;
      // The check must run on this thread, as its answer depends on whether this very thread is
      // confined.
      result_ = read(wakeUp_[0], &byte, 1) == 1 ? check() : std::string("read failed; ");
    });
    while (!started_.load()) std::this_thread::yield();
  }

  // Call it once, after the confinement and before destruction: a std::thread destroyed unjoined
  // terminates the process. The join also orders the thread's write to result_ before the read
  // here.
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

// Before Landlock ABI 8 a thread that runs already stays out; the line says
// so by name. From ABI 8 on it is confined with the rest.
TEST(ThreadConfinement, AThreadRunningAlreadyIsNamedUnlessTheKernelConfinesItToo) {
  if (auto reason = missingLandlock(landlock_abi::kScoping, "the full confinement")) GTEST_SKIP() << *reason;
  const TemporaryTree tree;
  const int kernelAbi = LandlockRuleset::kernelAbi().value();
  EXPECT_EQ(runInForkedChild([&] {
              WaitingThread early("early", [&] { return createFile(tree.root() / "early"); });
              const Done confined = confineProcess({});
              std::string failures = expectTrue("the calling thread is confined",
                                                createFile(tree.root() / "caller") == std::to_string(EACCES));
              if (kernelAbi < landlock_abi::kThreadSync) {
                const std::string expected = "not confined: threads started before it: 'early' (Landlock ABI " +
                                             std::to_string(kernelAbi) + " has no thread synchronisation)";
                failures += expectTrue("the line names it: " + (confined ? "" : confined.failure().reason),
                                       !confined && confined.failure().reason == expected);
                failures += expectTrue("the early thread is unconfined, as said", early.runCheck() == "0");
              } else {
                failures += expectTrue("done", bool(confined));
                failures += expectTrue("the early thread is confined", early.runCheck() == std::to_string(EACCES));
              }
              return failures;
            }),
            "");
}

TEST(ThreadConfinement, ThreadsStartedAfterwardsInheritTheConfinement) {
  if (auto reason = missingLandlock(landlock_abi::kFirst, "confinement")) GTEST_SKIP() << *reason;
  const TemporaryTree tree;
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = confineWithLandlock({});
              std::thread([&] {
                // failures needs no lock: each thread is joined before its starter touches the
                // string again.
                failures += expectTrue("a new thread cannot create a file",
                                       createFile(tree.root() / "new") == std::to_string(EACCES));
                std::thread([&] {
                  failures += expectTrue("nor can a thread it starts",
                                         createFile(tree.root() / "newer") == std::to_string(EACCES));
                }).join();
              }).join();
              return failures;
            }),
            "");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
