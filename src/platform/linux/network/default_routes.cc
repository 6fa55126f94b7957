#include "platform/linux/network/default_routes.h"

#include <linux/if_addr.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace quillbar::platform::linux_desktop {
namespace {

// What tells two routes of one table apart, besides the header: the kernel
// sends the same values for a route when it is added, dumped and removed.
// Left out on purpose: what the kernel changes on a route without a
// notification (expiry, router preference, metrics such as the MTU).
constexpr std::array<unsigned short, 7> kIdentityAttributes = {
    RTA_PRIORITY, RTA_OIF, RTA_GATEWAY, RTA_VIA, RTA_NH_ID, RTA_SRC, RTA_PREFSRC,
};

struct RouteMessage {
  const rtmsg* route;
  std::uint32_t table;
  bool multipath;
  std::string identity;
};

const rtmsg* routeOf(const nlmsghdr& message) {
  if (message.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) return nullptr;
  return static_cast<const rtmsg*>(NLMSG_DATA(&message));
}

void appendBytes(std::string& to, const void* bytes, std::size_t length) {
  to.append(static_cast<const char*>(bytes), length);
}

// A default route's message, read once; none for any other message.
std::optional<RouteMessage> readDefaultRoute(const nlmsghdr& message) {
  const rtmsg* route = routeOf(message);
  if (route == nullptr || (route->rtm_family != AF_INET && route->rtm_family != AF_INET6) || route->rtm_dst_len != 0) {
    return std::nullopt;
  }
  // rtm_table holds only the low byte; tables past 255 come as RTA_TABLE.
  RouteMessage read{route, route->rtm_table, false, {}};
  rtmsg header = *route;
  header.rtm_flags = 0;  // the carrier's marks, which change in place
  appendBytes(read.identity, &header, sizeof(header));
  int length = static_cast<int>(RTM_PAYLOAD(&message));
  for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
    if (attribute->rta_type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(read.table)) {
      std::memcpy(&read.table, RTA_DATA(attribute), sizeof(read.table));
    }
    if (attribute->rta_type == RTA_MULTIPATH) read.multipath = true;
    if (std::find(kIdentityAttributes.begin(), kIdentityAttributes.end(), attribute->rta_type) !=
        kIdentityAttributes.end()) {
      appendBytes(read.identity, attribute, attribute->rta_len);
    }
  }
  if (read.table != RT_TABLE_MAIN) return std::nullopt;
  return read;
}

bool isUsable(const rtmsg& route) {
  return route.rtm_type == RTN_UNICAST && (route.rtm_flags & (RTNH_F_LINKDOWN | RTNH_F_DEAD)) == 0;
}

bool isIpv4AddressRemoval(const nlmsghdr& message) {
  if (message.nlmsg_type != RTM_DELADDR || message.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) return false;
  return static_cast<const ifaddrmsg*>(NLMSG_DATA(&message))->ifa_family == AF_INET;
}

// Changes after which the kernel may have dropped routes or changed their
// carrier marks without a route notification.
bool mayChangeRoutesSilently(const nlmsghdr& message) {
  switch (message.nlmsg_type) {
    case RTM_NEWLINK:
    case RTM_DELLINK:
    case RTM_NEWNEXTHOP:
    case RTM_DELNEXTHOP:
      return true;
    default:
      return isIpv4AddressRemoval(message);
  }
}

}  // namespace

void DefaultRoutes::addFromDump(const nlmsghdr& message) {
  if (message.nlmsg_type != RTM_NEWROUTE) return;
  if (auto read = readDefaultRoute(message)) usableByIdentity_[std::move(read->identity)] = isUsable(*read->route);
}

DefaultRoutes::Change DefaultRoutes::apply(const nlmsghdr& message) {
  if (mayChangeRoutesSilently(message)) return Change::Unknown;
  if (message.nlmsg_type != RTM_NEWROUTE && message.nlmsg_type != RTM_DELROUTE) return Change::None;
  auto read = readDefaultRoute(message);
  if (!read) return Change::None;
  const bool ipv6Append = read->route->rtm_family == AF_INET6 && (message.nlmsg_flags & NLM_F_APPEND) != 0;
  if (read->multipath || ipv6Append || (message.nlmsg_flags & NLM_F_REPLACE) != 0) return Change::Unknown;
  if (message.nlmsg_type == RTM_DELROUTE) {
    // A route the set never held: the kernel counts routes otherwise than
    // the set does (an IPv6 multipath route is dumped as one but removed
    // one nexthop at a time).
    if (usableByIdentity_.erase(read->identity) == 0) return Change::Unknown;
  } else {
    usableByIdentity_[std::move(read->identity)] = isUsable(*read->route);
  }
  return Change::Applied;
}

bool DefaultRoutes::anyUsable() const {
  return std::any_of(usableByIdentity_.begin(), usableByIdentity_.end(),
                     [](const auto& entry) { return entry.second; });
}

}  // namespace quillbar::platform::linux_desktop
