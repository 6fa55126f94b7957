#include "platform/linux/confinement/landlock_ruleset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/linux/confinement/landlock_abi.h"

namespace quillbar::platform::linux_desktop {
namespace {

// glibc 2.36 has no wrappers for the Landlock calls.
Done done(long result, const char* what) {
  if (result < 0) return systemFailure(what);
  return {};
}

}  // namespace

Result<int> LandlockRuleset::kernelAbi() {
  // With this flag, a null attribute and size 0, the call returns the ABI number and creates no
  // ruleset.
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 0) return systemFailure("no Landlock");
  return static_cast<int>(abi);
}

Result<LandlockRuleset> LandlockRuleset::create(int abi, std::uint64_t scoped) {
  const LandlockRulesetAttributes attributes{
      .handledFilesystemAccess = handledFilesystemAccess(abi),
      .handledNetworkAccess = handledNetworkAccess(abi),
      .scoped = scoped & scopes(abi),
  };
  const long descriptor = syscall(SYS_landlock_create_ruleset, &attributes, rulesetAttributesSize(abi), 0U);
  if (descriptor < 0) return systemFailure("Landlock ruleset");
  return LandlockRuleset(abi, static_cast<int>(descriptor));
}

// The source is left with -1, which its destructor skips, so the descriptor is closed once.
LandlockRuleset::LandlockRuleset(LandlockRuleset&& other) noexcept
    : abi_(other.abi_), descriptor_(std::exchange(other.descriptor_, -1)) {}

// Swapping leaves the old descriptor to other, whose destructor closes it; moving onto itself
// changes nothing.
LandlockRuleset& LandlockRuleset::operator=(LandlockRuleset&& other) noexcept {
  std::swap(abi_, other.abi_);
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

// Closing the descriptor does not lift a restriction already enforced with it.
LandlockRuleset::~LandlockRuleset() {
  if (descriptor_ >= 0) close(descriptor_);
}

Done LandlockRuleset::allowReadingBeneath(const std::filesystem::path& path) {
  return allowBeneath(path, kLandlockReadAccess);
}

Done LandlockRuleset::allowReadingFilesBeneath(const std::filesystem::path& directory) {
  return allowBeneath(directory, LANDLOCK_ACCESS_FS_READ_FILE);
}

Done LandlockRuleset::allowReadingFile(const std::filesystem::path& file) {
  return allowBeneath(file, LANDLOCK_ACCESS_FS_READ_FILE, false);
}

Done LandlockRuleset::allowBeneath(const std::filesystem::path& path, std::uint64_t access, bool directoryAllowed) {
  // O_PATH follows symbolic links, so /lib grants /usr/lib where it links there.
  const int parent = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (parent < 0) return systemFailure(path.string());
  struct stat status = {};
  Done added = done(fstat(parent, &status), path.c_str());
  if (added && S_ISDIR(status.st_mode) && !directoryAllowed) {
    errno = EISDIR;
    added = systemFailure(path.string());
  }
  if (added) {
    // A rule on a file may grant only file rights: READ_DIR there is EINVAL.
    const std::uint64_t wanted = S_ISDIR(status.st_mode) ? access : access & kLandlockFileOnlyAccess;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = wanted & handledFilesystemAccess(abi_);
    rule.parent_fd = parent;
    added = done(syscall(SYS_landlock_add_rule, descriptor_, LANDLOCK_RULE_PATH_BENEATH, &rule, 0U), path.c_str());
  }
  close(parent);
  return added;
}

// Needs a ruleset of ABI 4 or later, which handles TCP connect. The port goes in host byte order,
// so 443 is stored as 443, without htons.
Done LandlockRuleset::allowConnectingTo(std::uint16_t port) {
  const LandlockNetworkPortRule rule{.allowedAccess = LANDLOCK_ACCESS_NET_CONNECT_TCP, .port = port};
  return done(syscall(SYS_landlock_add_rule, descriptor_, kLandlockRuleNetworkPort, &rule, 0U),
              ("TCP port " + std::to_string(port)).c_str());
}

Done LandlockRuleset::restrictSelf() {
  return done(syscall(SYS_landlock_restrict_self, descriptor_, restrictSelfFlags(abi_)), "Landlock restriction");
}

}  // namespace quillbar::platform::linux_desktop
