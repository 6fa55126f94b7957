#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// A NETLINK_ROUTE socket: the kernel's routing, link and address tables.
class NetlinkSocket {
 public:
  // A receive buffer large enough for any message the kernel sends us: it
  // sizes a dump's datagrams after the reader's buffer, and a route or link
  // message is far smaller.
  static constexpr std::size_t kReceiveBufferBytes = 8 * 1024;

  static Result<NetlinkSocket> open();

  NetlinkSocket(NetlinkSocket&& other) noexcept;
  NetlinkSocket& operator=(NetlinkSocket&& other) noexcept;
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;
  ~NetlinkSocket();

  // Joins the kernel's multicast groups (RTNLGRP_*): their changes queue up
  // on the socket until read.
  Done subscribe(std::span<const unsigned int> groups);
  // The kernel's limit on what may queue up unread (SO_RCVBUF); past it,
  // notifications are dropped and the next read fails with ENOBUFS.
  Done limitQueue(int bytes);
  // A dump of the routing tables of every family, answered by sequence.
  Done requestRouteDump(std::uint32_t sequence);

  // One datagram into `buffer`: its length, which may exceed the buffer
  // (the rest was cut off); 0 when nothing is queued and `wait` is false.
  // Failure with ENOBUFS: notifications were lost.
  Result<std::size_t> receive(std::span<char> buffer, bool wait);

 private:
  explicit NetlinkSocket(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
};

}  // namespace quillbar::platform::linux_desktop
