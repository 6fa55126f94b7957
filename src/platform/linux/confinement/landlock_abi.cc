/*
 * Translates a Landlock ABI number into the masks, flags and structure size to hand to a kernel of
 * that ABI. Each function compares the number with the version that introduced a feature, because
 * the kernel refuses a ruleset or call that names bits it does not know.
 */
#include "platform/linux/confinement/landlock_abi.h"

namespace quillbar::platform::linux_desktop {

std::uint64_t handledFilesystemAccess(int abi) {
  if (abi < landlock_abi::kFirst) return 0;
  std::uint64_t access = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
                         LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                         LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                         LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                         LANDLOCK_ACCESS_FS_MAKE_SYM;
  // Under ABI 1, which lacks this right, the kernel denies moving or linking files between
  // directories to any Landlock-restricted process.
  if (abi >= landlock_abi::kRefer) access |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= landlock_abi::kTruncate) access |= LANDLOCK_ACCESS_FS_TRUNCATE;
  if (abi >= landlock_abi::kDeviceIoctl) access |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
  return access;
}

std::uint64_t handledNetworkAccess(int abi) {
  if (abi < landlock_abi::kNetwork) return 0;
  return LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
}

std::uint64_t scopes(int abi) {
  if (abi < landlock_abi::kScoping) return 0;
  return LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
}

std::uint32_t restrictSelfFlags(int abi) {
  if (abi < landlock_abi::kThreadSync) return 0;
  return LANDLOCK_RESTRICT_SELF_TSYNC;
}

// Gives 24 bytes from ABI 6, 16 for 4 and 5, and 8 below. The fields cut off are those whose masks
// are 0 at that ABI.
std::size_t rulesetAttributesSize(int abi) {
  if (abi >= landlock_abi::kScoping) return sizeof(LandlockRulesetAttributes);
  if (abi >= landlock_abi::kNetwork) return offsetof(LandlockRulesetAttributes, scoped);
  return offsetof(LandlockRulesetAttributes, handledNetworkAccess);
}

}  // namespace quillbar::platform::linux_desktop
