/*
 * Collects the kernel's answers to one route dump request into a DefaultRoutes, which is returned
 * only once the end-of-dump message arrives; any failure before that discards the partial set.
 */
#include "platform/linux/network/dump_default_routes.h"

#include <linux/netlink.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/linux/network/netlink_socket.h"

namespace quillbar::platform::linux_desktop {
namespace {

constexpr std::uint32_t kDumpSequence = 1;

}  // namespace

Result<DefaultRoutes> dumpDefaultRoutes() {
  Result<NetlinkSocket> netlink = NetlinkSocket::open();
  if (!netlink) return netlink.failure();
  if (Done requested = netlink.value().requestRouteDump(kDumpSequence); !requested) return requested.failure();

  DefaultRoutes routes;
  alignas(nlmsghdr) std::array<char, NetlinkSocket::kReceiveBufferBytes> buffer;
  while (true) {
    // A silent kernel ends the wait through the socket's one-second receive time-out, which
    // arrives here as a failure.
    Result<std::size_t> received = netlink.value().receive(buffer, true);
    if (!received) return received.failure();
    // receive() gives the datagram's whole length, so a count above the buffer's size means its
    // tail was lost.
    if (received.value() == 0 || received.value() > buffer.size()) {
      return Failure{"the kernel's route dump came cut short", EMSGSIZE};
    }
    auto remaining = static_cast<unsigned int>(received.value());
    for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(message, remaining);
         message = NLMSG_NEXT(message, remaining)) {
      if (message->nlmsg_seq != kDumpSequence) continue;
      if (message->nlmsg_type == NLMSG_DONE) return routes;
      if (message->nlmsg_type == NLMSG_ERROR) {
        // Netlink sends errno values negated: -EPERM becomes EPERM here.
        return Failure{"the kernel refused the route dump", -static_cast<const nlmsgerr*>(NLMSG_DATA(message))->error};
      }
      routes.addFromDump(*message);
    }
  }
}

}  // namespace quillbar::platform::linux_desktop
