/*
 * Holds a listening loopback socket for the object's lifetime and looks at its queue without
 * taking from it.
 */
#include "e2e/support/stalled_listener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quillbar::testing {

StalledListener::StalledListener(std::uint16_t port) : descriptor_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  int reuse = 1;
  setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (descriptor_ < 0 || bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(descriptor_, 16) != 0) {
    // Copied before close, which may overwrite errno; the close is needed here because a throwing
    // constructor runs no destructor.
    std::string reason = std::strerror(errno);
    if (descriptor_ >= 0) close(descriptor_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
  }
}

StalledListener::~StalledListener() { close(descriptor_); }

bool StalledListener::hasWaitingConnection() const {
  pollfd waiting{descriptor_, POLLIN, 0};
  // The zero timeout returns at once; nothing accepts the connection, so looking does not use it
  // up.
  return poll(&waiting, 1, 0) == 1;
}

}  // namespace quillbar::testing
