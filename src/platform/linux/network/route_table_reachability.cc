#include "platform/linux/network/route_table_reachability.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace quillbar::platform::linux_desktop {
namespace {

constexpr std::uint32_t kDumpSequence = 1;
// A dump that the kernel has not answered by then is taken as failed.
constexpr timeval kReceiveTimeout{1, 0};

class NetlinkSocket {
 public:
  NetlinkSocket() : descriptor_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;
  ~NetlinkSocket() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

struct RouteDumpRequest {
  nlmsghdr header;
  rtmsg route;
};

bool sendRouteDumpRequest(int descriptor) {
  RouteDumpRequest request{};
  request.header.nlmsg_len = sizeof(request);
  request.header.nlmsg_type = RTM_GETROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = kDumpSequence;
  // rtm_family stays 0, any family: IPv4 and IPv6 in one dump.
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  return sendto(descriptor, &request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel)) ==
         static_cast<ssize_t>(sizeof(request));
}

// rtm_table holds only the low byte; tables past 255 come as RTA_TABLE.
std::uint32_t tableOf(const nlmsghdr* message, const rtmsg* route) {
  int length = static_cast<int>(RTM_PAYLOAD(message));
  for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
    if (attribute->rta_type != RTA_TABLE) continue;
    std::uint32_t table = 0;
    std::memcpy(&table, RTA_DATA(attribute), sizeof(table));
    return table;
  }
  return route->rtm_table;
}

bool isUsableDefaultRoute(const nlmsghdr* message) {
  if (message->nlmsg_type != RTM_NEWROUTE) return false;
  const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(message));
  return (route->rtm_family == AF_INET || route->rtm_family == AF_INET6) && route->rtm_dst_len == 0 &&
         route->rtm_type == RTN_UNICAST && (route->rtm_flags & (RTNH_F_LINKDOWN | RTNH_F_DEAD)) == 0 &&
         tableOf(message, route) == RT_TABLE_MAIN;
}

}  // namespace

std::optional<bool> RouteTableReachability::hasDefaultRoute() {
  NetlinkSocket netlink;
  if (netlink.descriptor() < 0) return std::nullopt;
  setsockopt(netlink.descriptor(), SOL_SOCKET, SO_RCVTIMEO, &kReceiveTimeout, sizeof(kReceiveTimeout));
  if (!sendRouteDumpRequest(netlink.descriptor())) return std::nullopt;

  alignas(nlmsghdr) std::array<char, 32 * 1024> buffer;
  while (true) {
    ssize_t received = recv(netlink.descriptor(), buffer.data(), buffer.size(), 0);
    if (received <= 0) return std::nullopt;
    auto remaining = static_cast<unsigned int>(received);
    for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(message, remaining);
         message = NLMSG_NEXT(message, remaining)) {
      if (message->nlmsg_seq != kDumpSequence) continue;
      if (message->nlmsg_type == NLMSG_DONE) return false;
      if (message->nlmsg_type == NLMSG_ERROR) return std::nullopt;
      // The rest of the dump is left unread: closing the socket drops it.
      if (isUsableDefaultRoute(message)) return true;
    }
  }
}

bool RouteTableReachability::isNetworkReachable() { return hasDefaultRoute().value_or(true); }

}  // namespace quillbar::platform::linux_desktop
