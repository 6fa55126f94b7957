#pragma once

#include <linux/landlock.h>

#include <cstddef>
#include <cstdint>

// Debian 12's kernel headers stop at Landlock ABI 2; the kernel may know more.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#endif
#ifndef LANDLOCK_ACCESS_NET_CONNECT_TCP
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#endif
#ifndef LANDLOCK_SCOPE_SIGNAL
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif
#ifndef LANDLOCK_RESTRICT_SELF_TSYNC
#define LANDLOCK_RESTRICT_SELF_TSYNC (1U << 3)
#endif

namespace quillbar::platform::linux_desktop {

// The Landlock ABI versions that brought what the confinement uses.
namespace landlock_abi {
inline constexpr int kFirst = 1;
inline constexpr int kRefer = 2;
inline constexpr int kTruncate = 3;
inline constexpr int kNetwork = 4;
inline constexpr int kDeviceIoctl = 5;
inline constexpr int kScoping = 6;
inline constexpr int kThreadSync = 8;
// Newer ABIs are used as this one: their extra rights are left unhandled.
inline constexpr int kLatestKnown = kThreadSync;
}  // namespace landlock_abi

// The rule type of a TCP port rule (an enum, not a macro, in newer headers).
inline constexpr int kLandlockRuleNetworkPort = 2;

// The ruleset attribute of ABI 6; older kernels take a shorter prefix of it.
struct LandlockRulesetAttributes {
  std::uint64_t handledFilesystemAccess = 0;
  std::uint64_t handledNetworkAccess = 0;
  std::uint64_t scoped = 0;
};

// The attribute of a TCP port rule (ABI 4).
struct LandlockNetworkPortRule {
  std::uint64_t allowedAccess = 0;
  std::uint64_t port = 0;
};

inline constexpr std::uint64_t kLandlockReadAccess = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
// The rights a rule on a file (not a directory) may grant.
inline constexpr std::uint64_t kLandlockFileOnlyAccess = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                                         LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_TRUNCATE |
                                                         LANDLOCK_ACCESS_FS_IOCTL_DEV;

// Every filesystem right that the ABI knows, so that all are denied unless granted.
std::uint64_t handledFilesystemAccess(int abi);
std::uint64_t handledNetworkAccess(int abi);
// The scopes that the ABI knows: abstract unix sockets and signals from 6 on.
std::uint64_t scopes(int abi);
std::uint32_t restrictSelfFlags(int abi);
// The size of the part of LandlockRulesetAttributes that the ABI knows.
std::size_t rulesetAttributesSize(int abi);

}  // namespace quillbar::platform::linux_desktop
