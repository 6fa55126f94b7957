#pragma once

#include <optional>

#include "platform/linux/network/default_routes.h"
#include "platform/linux/network/netlink_socket.h"
#include "platform/network_reachability.h"

namespace quillbar::platform::linux_desktop {

// Reachable while the kernel's main routing table holds a usable default
// route, IPv4 or IPv6 (see DefaultRoutes). The carrier counts as the kernel
// marks it on the route: a moment after the carrier changes, once the
// kernel's link watch has run.
//
// The routes come from one dump at construction, kept current from the
// kernel's route, link, address and nexthop notifications: they queue up on
// one socket, which is read without waiting only when the question is asked,
// so the answer is as current as a fresh dump's (the kernel queues a change's
// notification before the change returns to whoever made it) and no wakeup
// of its own. A fresh dump is made only when the notifications do not say
// what changed (DefaultRoutes::Change::Unknown) or some were lost (the
// queue overflowed). Without the socket, every answer is a fresh dump.
//
// GNetworkMonitor is not used: it learns of route changes from the main
// loop and publishes them one loop iteration after reading them, so a timer
// tick right after a change can get the old answer; and the backend it picks
// at run time (NetworkManager, a portal) has its own idea of "available".
class RouteTableReachability final : public NetworkReachability {
 public:
  // queueBytes: how much may queue up between two questions; 0 keeps the
  // kernel's default, which holds hundreds of changes.
  explicit RouteTableReachability(int queueBytes = 0);

  // True as well when the kernel cannot be asked: the fetch then finds out.
  bool isNetworkReachable() override;

 private:
  static std::optional<NetlinkSocket> subscribe(int queueBytes);
  // Applies what has queued up; false when only a fresh dump can tell.
  bool catchUp();

  std::optional<NetlinkSocket> notifications_;
  // None until a dump has succeeded.
  std::optional<DefaultRoutes> routes_;
};

}  // namespace quillbar::platform::linux_desktop
