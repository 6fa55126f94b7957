#pragma once

#include <optional>

#include "platform/linux/network/default_routes.h"
#include "platform/linux/network/netlink_socket.h"
#include "platform/network_reachability.h"

namespace quillbar::platform::linux_desktop {

// Reachable while the kernel's main routing table holds a usable default
// route, IPv4 or IPv6 (see DefaultRoutes). The routes come from one dump,
// kept current from the kernel's route, link, address and nexthop
// notifications, read without waiting only when the question is asked: as
// current as a fresh dump, with no wakeup of its own. A fresh dump is made
// only when the notifications cannot say what changed or some were lost.
//
// Not GNetworkMonitor: it publishes a change one loop iteration after
// reading it, so a tick right after a change can get the old answer.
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
