#pragma once

#include <optional>

#include "platform/network_reachability.h"

namespace quillbar::platform::linux_desktop {

// Reachable while the kernel's main routing table holds a default route,
// IPv4 or IPv6, that can carry traffic: a unicast route whose link has a
// carrier (unreachable, blackhole, prohibit and throw routes answer nothing).
// The carrier counts as the kernel marks it on the route: a moment after the
// carrier changes, once the kernel's link watch has run.
//
// Every answer is a fresh route dump over a NETLINK_ROUTE socket: current at
// the moment it is asked, a few microseconds, no packet on any network.
// GNetworkMonitor is not used: it learns of route changes from the main
// loop and publishes them one loop iteration after reading them, so a timer
// tick right after a change can get the old answer; and the backend it picks
// at run time (NetworkManager, a portal) has its own idea of "available".
class RouteTableReachability final : public NetworkReachability {
 public:
  // True as well when the kernel cannot be asked: the fetch then finds out.
  bool isNetworkReachable() override;

  // Whether a usable default route exists; none when the dump failed.
  static std::optional<bool> hasDefaultRoute();
};

}  // namespace quillbar::platform::linux_desktop
