#include "platform/linux/network/route_table_reachability.h"

#include <linux/rtnetlink.h>

#include <array>
#include <cerrno>

#include "platform/linux/network/dump_default_routes.h"

namespace quillbar::platform::linux_desktop {
namespace {

// Every group whose changes can make or break a default route.
constexpr std::array<unsigned int, 5> kWatchedGroups = {
    RTNLGRP_IPV4_ROUTE, RTNLGRP_IPV6_ROUTE, RTNLGRP_LINK, RTNLGRP_IPV4_IFADDR, RTNLGRP_NEXTHOP,
};

}  // namespace

RouteTableReachability::RouteTableReachability(int queueBytes) : notifications_(subscribe(queueBytes)) {
  // Subscribed first, dumped second: a change between the two is in the
  // dump, its notification in the queue, and applying it again changes
  // nothing.
  if (notifications_) {
    if (Result<DefaultRoutes> dumped = dumpDefaultRoutes()) routes_ = std::move(dumped.value());
  }
}

std::optional<NetlinkSocket> RouteTableReachability::subscribe(int queueBytes) {
  Result<NetlinkSocket> netlink = NetlinkSocket::open();
  if (!netlink) return std::nullopt;
  if (!netlink.value().subscribe(kWatchedGroups)) return std::nullopt;
  if (queueBytes > 0 && !netlink.value().limitQueue(queueBytes)) return std::nullopt;
  return std::move(netlink.value());
}

bool RouteTableReachability::catchUp() {
  bool known = routes_.has_value();
  alignas(nlmsghdr) std::array<char, NetlinkSocket::kReceiveBufferBytes> buffer;
  while (true) {
    Result<std::size_t> received = notifications_->receive(buffer, false);
    // After ENOBUFS the queue still holds what came before the loss: read
    // on, the fresh dump replaces it all.
    if (!received) {
      if (received.failure().systemError != ENOBUFS) return false;
      known = false;
      continue;
    }
    if (received.value() == 0) return known;
    if (received.value() > buffer.size()) known = false;
    if (!known) continue;
    auto remaining = static_cast<unsigned int>(received.value());
    for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(message, remaining);
         message = NLMSG_NEXT(message, remaining)) {
      if (routes_->apply(*message) == DefaultRoutes::Change::Unknown) known = false;
    }
  }
}

bool RouteTableReachability::isNetworkReachable() {
  if (!notifications_ || !catchUp()) {
    // What queued up before the dump is in it.
    routes_.reset();
    if (Result<DefaultRoutes> dumped = dumpDefaultRoutes()) routes_ = std::move(dumped.value());
  }
  return routes_ ? routes_->anyUsable() : true;
}

}  // namespace quillbar::platform::linux_desktop
