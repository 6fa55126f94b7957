#pragma once

#include <sys/socket.h>

#include <cstdint>

namespace quillbar::platform::linux_desktop {

// A listening TCP socket on the loopback address of the family (AF_INET or
// AF_INET6), on a port the kernel picks. Connections wait in the backlog.
class LoopbackListener {
 public:
  explicit LoopbackListener(int family);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  int descriptor_ = -1;
  std::uint16_t port_ = 0;
};

// connect() to the family's loopback address and port; the result of connect.
int connectToLoopback(int family, std::uint16_t port);
// bind() a fresh TCP socket to the family's loopback address and port.
int bindOnLoopback(int family, std::uint16_t port);
// A port that was free a moment ago.
std::uint16_t freeLoopbackPort(int family);

}  // namespace quillbar::platform::linux_desktop
