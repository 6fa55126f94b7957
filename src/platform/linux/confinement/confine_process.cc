/*
 * Restricts the running process step by step and gathers whatever could not be restricted as
 * Shortfalls instead of stopping at the first. confineProcess sets no-new-privileges, settles on a
 * Landlock ABI and hands over to enforceLandlock, which creates the ruleset, fills it from the
 * policy and applies it. The helpers append to the one list passed along, and asResult joins it
 * into a single Failure, or success when it is empty. The order is fixed: the kernel wants
 * no-new-privileges before an unprivileged process restricts itself, and rules must be in place
 * before the ruleset is applied.
 */
#include "platform/linux/confinement/confine_process.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/confinement/directories_along_links.h"
#include "platform/linux/confinement/landlock_ruleset.h"

namespace quillbar::platform::linux_desktop {
namespace {

// What could not be confined: each a Failure saying what and why.
using Shortfalls = std::vector<Failure>;

// Puts the cause in brackets and keeps its error number: "no-new-privileges" with "Operation not
// permitted" becomes "no-new-privileges (Operation not permitted)".
Failure because(const std::string& what, const Failure& why) {
  return {what + " (" + why.reason + ")", why.systemError};
}

// One line of all the shortfalls, with the first system error among them.
Done asResult(const Shortfalls& shortfalls) {
  if (shortfalls.empty()) return {};
  Failure joined{"not confined: ", 0};
  for (const Failure& shortfall : shortfalls) {
    // Compares addresses, not texts, to find the first entry, so the separator stands only between
    // entries: "not confined: a; b".
    if (&shortfall != &shortfalls.front()) joined.reason += "; ";
    joined.reason += shortfall.reason;
    if (joined.systemError == 0) joined.systemError = shortfall.systemError;
  }
  return joined;
}

constexpr const char* kEverything = "files and TCP connections";

std::string abiLacks(int abi, const char* feature) {
  return "Landlock ABI " + std::to_string(abi) + " has no " + feature;
}

void setNoNewPrivileges(Shortfalls& shortfalls) {
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    // Saved at once, since strerror and the string allocations that follow may change errno.
    const int error = errno;
    shortfalls.push_back(because("no-new-privileges", Failure{std::strerror(error), error}));
  }
}

// The names of the process's threads other than the calling one.
std::vector<std::string> otherThreadNames() {
  std::vector<std::string> names;
  std::error_code unreadable;
  // With the error code, a /proc that cannot be opened gives an empty range instead of an
  // exception.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", unreadable)) {
    if (task.path().filename() == std::to_string(gettid())) continue;
    std::string name;
    // A thread that ended after it was listed has no comm file any more; its name stays empty and
    // shows as ''.
    std::getline(std::ifstream(task.path() / "comm"), name);
    names.push_back("'" + name + "'");
  }
  return names;
}

// Before ABI 8 restricting self reaches the calling thread and those it
// starts later, never threads that already run.
void noteUnconfinedThreads(int abi, Shortfalls& shortfalls) {
  if (abi >= landlock_abi::kThreadSync) return;
  const std::vector<std::string> names = otherThreadNames();
  if (names.empty()) return;
  std::string list;
  for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
  shortfalls.push_back({"threads started before it: " + list + " (" + abiLacks(abi, "thread synchronisation") + ")"});
}

// Signals are scoped whatever the policy says; only abstract sockets can be exempted.
std::uint64_t wantedScopes(const ConfinementPolicy& policy) {
  return LANDLOCK_SCOPE_SIGNAL | (policy.abstractUnixSocketsReachable ? 0 : LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET);
}

// What the policy asks for that the ABI cannot do.
void noteMissingFeatures(int abi, const ConfinementPolicy& policy, Shortfalls& shortfalls) {
  // The checks are independent and the features came in this order, so an ABI without the truncate
  // right collects all three entries.
  if (abi < landlock_abi::kTruncate)
    shortfalls.push_back({"truncating files (" + abiLacks(abi, "truncate right") + ")"});
  if (abi < landlock_abi::kNetwork)
    shortfalls.push_back({"TCP connect and bind (" + abiLacks(abi, "network rules") + ")"});
  if (abi < landlock_abi::kScoping) {
    // Names only what the policy wanted scoped: sockets left reachable on purpose are no
    // shortfall.
    const char* scoped = policy.abstractUnixSocketsReachable ? "signals" : "abstract unix sockets and signals";
    shortfalls.push_back({std::string(scoped) + " (" + abiLacks(abi, "scoping") + ")"});
  }
}

// Each directory once: most of the files are in /etc.
std::vector<std::filesystem::path> replaceableFileDirectories(const ConfinementPolicy& policy) {
  // Keeps the order of first appearance. /etc/hosts and /etc/services, as plain files, both lead
  // to /etc, which then gets one rule.
  std::vector<std::filesystem::path> holders;
  for (const auto& file : policy.replaceableFiles) {
    for (auto& directory : directoriesAlongLinks(file)) {
      if (std::find(holders.begin(), holders.end(), directory) == holders.end())
        holders.push_back(std::move(directory));
    }
  }
  return holders;
}

void addRules(LandlockRuleset& ruleset, int abi, const ConfinementPolicy& policy) {
  // A path that is missing or cannot be opened only makes the confinement
  // stricter; so does a port rule the kernel refuses.
  for (const auto& path : policy.readOnlyBeneath) static_cast<void>(ruleset.allowReadingBeneath(path));
  for (const auto& directory : replaceableFileDirectories(policy)) {
    static_cast<void>(ruleset.allowReadingFilesBeneath(directory));
  }
  for (const auto& file : policy.namedFiles) static_cast<void>(ruleset.allowReadingFile(file));
  // Port rules exist only from the network ABI on. Below it TCP stays unrestricted, which
  // noteMissingFeatures reports.
  if (abi < landlock_abi::kNetwork) return;
  for (const auto port : policy.allowedConnectPorts) static_cast<void>(ruleset.allowConnectingTo(port));
}

void enforceLandlock(int abi, const ConfinementPolicy& policy, Shortfalls& shortfalls) {
  Result<LandlockRuleset> created = LandlockRuleset::create(abi, wantedScopes(policy));
  if (!created) {
    shortfalls.push_back(because(kEverything, created.failure()));
    return;
  }
  LandlockRuleset& ruleset = created.value();
  addRules(ruleset, abi, policy);
  // Must come before restrictSelf: afterwards /proc/self/task could no longer be listed unless the
  // policy grants it.
  noteUnconfinedThreads(abi, shortfalls);
  if (const Done restricted = ruleset.restrictSelf(); !restricted) {
    shortfalls.push_back(because(kEverything, restricted.failure()));
    return;
  }
  // Reached only once the ruleset is in force. After a failure above, the entry for kEverything
  // already covers these features.
  noteMissingFeatures(abi, policy, shortfalls);
}

}  // namespace

Done confineProcess(const ConfinementPolicy& policy, int highestAbi) {
  Shortfalls shortfalls;
  setNoNewPrivileges(shortfalls);
  // Capped three ways below: by the kernel, by the caller, and by the newest ABI this code knows,
  // so a newer kernel is used only for known features. Kernel ABI 7 with highestAbi 3 gives 3;
  // with highestAbi 0 Landlock is left out and that is noted.
  const Result<int> kernelAbi = LandlockRuleset::kernelAbi();
  if (!kernelAbi) {
    shortfalls.push_back(because(kEverything, kernelAbi.failure()));
  } else if (const int abi = std::min({kernelAbi.value(), highestAbi, landlock_abi::kLatestKnown});
             abi < landlock_abi::kFirst) {
    shortfalls.push_back({std::string(kEverything) + " (Landlock not used)"});
  } else {
    enforceLandlock(abi, policy, shortfalls);
  }
  return asResult(shortfalls);
}

}  // namespace quillbar::platform::linux_desktop
