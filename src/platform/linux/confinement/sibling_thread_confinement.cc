#include "platform/linux/confinement/sibling_thread_confinement.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace quillbar::platform::linux_desktop {
namespace {

constexpr int maximumConfirmations = 4096;
constexpr auto answerTimeout = std::chrono::milliseconds(1000);
// Threads may start threads while this runs; list again until none is new.
constexpr int maximumListingRounds = 8;

// Read by the signal handler, so lock-free atomics only.
std::atomic<int> rulesetForHandler{-1};
std::atomic<int> confirmationCount{0};
std::array<std::atomic<pid_t>, maximumConfirmations> confirmedThreads{};

// Neither glibc, GLib nor libcurl uses the real-time signals near SIGRTMAX.
int confinementSignal() { return SIGRTMAX - 2; }

// Async-signal-safe: raw system calls and atomics.
void confineReceivingThread(int) {
  const int savedErrno = errno;
  const int ruleset = rulesetForHandler.load();
  if (ruleset >= 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
      syscall(SYS_landlock_restrict_self, ruleset, 0U) == 0) {
    const int slot = confirmationCount.fetch_add(1);
    if (slot < maximumConfirmations) confirmedThreads[slot].store(gettid());
  }
  errno = savedErrno;
}

struct SiblingThread {
  pid_t id;
  std::string name;
  bool blocksSignal;
};

std::filesystem::path taskDirectory(pid_t id) { return "/proc/self/task/" + std::to_string(id); }

std::string threadName(pid_t id) {
  std::ifstream file(taskDirectory(id) / "comm");
  std::string name;
  std::getline(file, name);
  return name;
}

bool blocksSignal(pid_t id, int signal) {
  std::ifstream file(taskDirectory(id) / "status");
  for (std::string line; std::getline(file, line);) {
    if (!line.starts_with("SigBlk:")) continue;
    const unsigned long long mask = std::stoull(line.substr(line.find_first_not_of(" \t", 7)), nullptr, 16);
    return (mask >> (signal - 1)) & 1U;
  }
  return false;
}

std::vector<pid_t> siblingThreadIds() {
  std::vector<pid_t> ids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const pid_t id = static_cast<pid_t>(std::stol(entry.path().filename().string()));
    if (id != gettid()) ids.push_back(id);
  }
  return ids;
}

bool isConfirmed(pid_t id) {
  const int count = std::min(confirmationCount.load(), maximumConfirmations);
  for (int slot = 0; slot < count; ++slot) {
    if (confirmedThreads[slot].load() == id) return true;
  }
  return false;
}

bool isAlive(pid_t id) { return std::filesystem::exists(taskDirectory(id)); }

void awaitConfirmations(const std::vector<SiblingThread>& threads) {
  const auto deadline = std::chrono::steady_clock::now() + answerTimeout;
  const auto answered = [](const SiblingThread& thread) {
    return thread.blocksSignal || isConfirmed(thread.id) || !isAlive(thread.id);
  };
  while (!std::all_of(threads.begin(), threads.end(), answered) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Signals the threads not signalled yet; false when there were none.
bool signalNewThreads(std::vector<SiblingThread>& signalled) {
  bool anyNew = false;
  for (const pid_t id : siblingThreadIds()) {
    const auto known = [id](const SiblingThread& thread) { return thread.id == id; };
    if (std::any_of(signalled.begin(), signalled.end(), known)) continue;
    SiblingThread thread{id, threadName(id), blocksSignal(id, confinementSignal())};
    if (syscall(SYS_tgkill, getpid(), id, confinementSignal()) != 0) continue;  // it has ended
    signalled.push_back(std::move(thread));
    anyNew = true;
  }
  return anyNew;
}

std::string whyUnconfined(const SiblingThread& thread) {
  return "thread '" + thread.name + (thread.blocksSignal ? "' blocks signals" : "' did not take the ruleset");
}

}  // namespace

SiblingThreadOutcome confineSiblingThreads(int rulesetDescriptor) {
  SiblingThreadOutcome outcome;
  struct sigaction action {};
  action.sa_handler = confineReceivingThread;
  action.sa_flags = SA_RESTART;  // a thread's interrupted read or write carries on
  sigemptyset(&action.sa_mask);
  if (sigaction(confinementSignal(), &action, nullptr) != 0) {
    outcome.leftUnconfined.push_back(std::string("other threads (signal handler: ") + std::strerror(errno) + ")");
    return outcome;
  }
  confirmationCount.store(0);
  rulesetForHandler.store(rulesetDescriptor);
  std::vector<SiblingThread> signalled;
  for (int round = 0; round < maximumListingRounds && signalNewThreads(signalled); ++round) {
    awaitConfirmations(signalled);
  }
  for (const SiblingThread& thread : signalled) {
    if (isConfirmed(thread.id)) {
      ++outcome.confined;
    } else if (isAlive(thread.id)) {
      outcome.leftUnconfined.push_back(whyUnconfined(thread));
    }
  }
  outcome.signalsPending = !outcome.leftUnconfined.empty();
  // The handler keeps the descriptor only while a signal may still arrive.
  if (!outcome.signalsPending) rulesetForHandler.store(-1);
  return outcome;
}

}  // namespace quillbar::platform::linux_desktop
