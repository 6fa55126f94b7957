#include "platform/linux/confinement/landlock_ruleset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/confinement/landlock_abi.h"

namespace quillbar::platform::linux_desktop {
namespace {

// glibc 2.36 has no wrappers for the Landlock calls.
int errorOf(long result) { return result < 0 ? errno : 0; }

}  // namespace

KernelLandlock LandlockRuleset::kernelLandlock() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 0) return {.abi = 0, .error = errno};
  return {.abi = static_cast<int>(abi), .error = 0};
}

LandlockRuleset::LandlockRuleset(int abi) : abi_(abi) {
  const LandlockRulesetAttributes attributes{
      .handledFilesystemAccess = handledFilesystemAccess(abi),
      .handledNetworkAccess = handledNetworkAccess(abi),
      .scoped = scopes(abi),
  };
  const long descriptor = syscall(SYS_landlock_create_ruleset, &attributes, rulesetAttributesSize(abi), 0U);
  if (descriptor < 0) {
    creationError_ = errno;
    return;
  }
  descriptor_ = static_cast<int>(descriptor);
}

LandlockRuleset::~LandlockRuleset() {
  if (descriptor_ >= 0 && closesOnDestruction_) close(descriptor_);
}

int LandlockRuleset::allowReadingBeneath(const std::filesystem::path& path) {
  // O_PATH follows symbolic links, so /lib grants /usr/lib where it links there.
  const int parent = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (parent < 0) return errno;
  struct stat status {};
  int error = errorOf(fstat(parent, &status));
  if (error == 0) {
    // A rule on a file may grant only file rights: READ_DIR there is EINVAL.
    const std::uint64_t wanted =
        S_ISDIR(status.st_mode) ? landlockReadAccess : landlockReadAccess & landlockFileOnlyAccess;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = wanted & handledFilesystemAccess(abi_);
    rule.parent_fd = parent;
    error = errorOf(syscall(SYS_landlock_add_rule, descriptor_, LANDLOCK_RULE_PATH_BENEATH, &rule, 0U));
  }
  close(parent);
  return error;
}

int LandlockRuleset::allowConnectingTo(std::uint16_t port) {
  const LandlockNetworkPortRule rule{.allowedAccess = LANDLOCK_ACCESS_NET_CONNECT_TCP, .port = port};
  return errorOf(syscall(SYS_landlock_add_rule, descriptor_, landlockRuleNetworkPort, &rule, 0U));
}

int LandlockRuleset::restrictSelf() {
  return errorOf(syscall(SYS_landlock_restrict_self, descriptor_, restrictSelfFlags(abi_)));
}

}  // namespace quillbar::platform::linux_desktop
