#include "platform/linux/network/netlink_socket.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace quillbar::platform::linux_desktop {
namespace {

// A dump that the kernel has not answered by then is taken as failed.
constexpr timeval kReceiveTimeout{1, 0};

}  // namespace

Result<NetlinkSocket> NetlinkSocket::open() {
  int descriptor = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (descriptor < 0) return systemFailure("cannot open a NETLINK_ROUTE socket");
  NetlinkSocket netlink(descriptor);
  // Bound to a port of its own: the kernel skips port 0 when it broadcasts a
  // change, as that is where notifications nobody asked for come from.
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  if (bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
    return systemFailure("cannot bind the netlink socket");
  }
  if (setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &kReceiveTimeout, sizeof(kReceiveTimeout)) != 0) {
    return systemFailure("cannot set a receive time-out on the netlink socket");
  }
  return netlink;
}

NetlinkSocket::NetlinkSocket(NetlinkSocket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

NetlinkSocket& NetlinkSocket::operator=(NetlinkSocket&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

NetlinkSocket::~NetlinkSocket() {
  if (descriptor_ >= 0) close(descriptor_);
}

Done NetlinkSocket::subscribe(std::span<const unsigned int> groups) {
  for (unsigned int group : groups) {
    // Group numbers, unlike bind()'s bit mask, reach past the first 32.
    if (setsockopt(descriptor_, SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group, sizeof(group)) != 0) {
      return systemFailure("cannot follow rtnetlink group " + std::to_string(group));
    }
  }
  return {};
}

Done NetlinkSocket::limitQueue(int bytes) {
  if (setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) != 0) {
    return systemFailure("cannot size the netlink receive queue");
  }
  return {};
}

Done NetlinkSocket::requestRouteDump(std::uint32_t sequence) {
  struct {
    nlmsghdr header;
    rtmsg route;
  } request{};
  request.header.nlmsg_len = sizeof(request);
  request.header.nlmsg_type = RTM_GETROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = sequence;
  // rtm_family stays 0, any family: IPv4 and IPv6 in one dump.
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (sendto(descriptor_, &request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel)) !=
      static_cast<ssize_t>(sizeof(request))) {
    return systemFailure("cannot ask the kernel for its routes");
  }
  return {};
}

Result<std::size_t> NetlinkSocket::receive(std::span<char> buffer, bool wait) {
  // MSG_TRUNC: the datagram's whole length, so that a cut one is noticed.
  ssize_t received = recv(descriptor_, buffer.data(), buffer.size(), MSG_TRUNC | (wait ? 0 : MSG_DONTWAIT));
  if (received >= 0) return static_cast<std::size_t>(received);
  if (!wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::size_t{0};
  return systemFailure("cannot read from the netlink socket");
}

}  // namespace quillbar::platform::linux_desktop
