#include "platform/linux/confinement/confine_process.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "platform/linux/confinement/landlock_ruleset.h"
#include "platform/linux/confinement/sibling_thread_confinement.h"

namespace quillbar::platform::linux_desktop {
namespace {

std::string because(const char* what, int error) { return std::string(what) + " (" + std::strerror(error) + ")"; }

std::string abiLacks(int abi, const char* what, const char* feature) {
  return std::string(what) + " (Landlock ABI " + std::to_string(abi) + " has no " + feature + ")";
}

void setNoNewPrivileges(ConfinementReport& report) {
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) {
    report.noNewPrivileges = true;
  } else {
    report.shortfalls.push_back(because("no-new-privileges", errno));
  }
}

void addPathRules(LandlockRuleset& ruleset, const ConfinementPolicy& policy, ConfinementReport& report) {
  for (const auto& path : policy.readOnlyBeneath) {
    // A path that is missing or cannot be opened only makes the sandbox stricter.
    if (ruleset.allowReadingBeneath(path) == 0) ++report.readOnlyPathCount;
  }
}

void addPortRules(LandlockRuleset& ruleset, const ConfinementPolicy& policy, ConfinementReport& report) {
  if (report.usedAbi < landlock_abi::network) {
    report.shortfalls.push_back(abiLacks(report.usedAbi, "TCP connect and bind", "network rules"));
    return;
  }
  report.networkConfined = true;
  for (const auto port : policy.allowedConnectPorts) {
    const bool known =
        std::find(report.connectPorts.begin(), report.connectPorts.end(), port) != report.connectPorts.end();
    if (!known && ruleset.allowConnectingTo(port) == 0) report.connectPorts.push_back(port);
  }
}

void noteScoping(ConfinementReport& report) {
  report.scoped = report.usedAbi >= landlock_abi::scoping;
  if (!report.scoped)
    report.shortfalls.push_back(abiLacks(report.usedAbi, "abstract unix sockets and signals", "scoping"));
}

int otherThreadCount() {
  std::error_code error;
  const std::filesystem::directory_iterator tasks("/proc/self/task", error);
  return static_cast<int>(std::distance(begin(tasks), end(tasks))) - 1;
}

// From ABI 8 restricting self reaches every thread; before, each other
// thread must restrict itself.
void confineOtherThreads(LandlockRuleset& ruleset, ConfinementReport& report) {
  if (report.usedAbi >= landlock_abi::threadSync) {
    report.confinedThreadCount += otherThreadCount();
    return;
  }
  auto outcome = confineSiblingThreads(ruleset.descriptor());
  report.confinedThreadCount += outcome.confined;
  for (auto& thread : outcome.leftUnconfined) report.shortfalls.push_back(std::move(thread));
  if (outcome.signalsPending) ruleset.keepOpenForever();
}

void enforceLandlock(const ConfinementPolicy& policy, ConfinementReport& report) {
  LandlockRuleset ruleset(report.usedAbi);
  if (ruleset.creationError() != 0) {
    report.shortfalls.push_back(because("Landlock ruleset", ruleset.creationError()));
    return;
  }
  addPathRules(ruleset, policy, report);
  addPortRules(ruleset, policy, report);
  noteScoping(report);
  confineOtherThreads(ruleset, report);
  if (const int error = ruleset.restrictSelf(); error != 0) {
    report.shortfalls.push_back(because("Landlock restriction", error));
    return;
  }
  report.landlockEnforced = true;
  ++report.confinedThreadCount;
}

}  // namespace

ConfinementReport confineProcess(const ConfinementPolicy& policy, int highestAbi) {
  ConfinementReport report;
  setNoNewPrivileges(report);
  const KernelLandlock kernel = LandlockRuleset::kernelLandlock();
  report.kernelAbi = kernel.abi;
  report.usedAbi = std::min({kernel.abi, highestAbi, landlock_abi::latestKnown});
  if (kernel.abi == 0) {
    report.shortfalls.push_back(because("files and network: no Landlock", kernel.error));
  } else if (report.usedAbi < landlock_abi::first) {
    report.shortfalls.push_back("files and network: Landlock not used");
  } else {
    enforceLandlock(policy, report);
  }
  return report;
}

}  // namespace quillbar::platform::linux_desktop
