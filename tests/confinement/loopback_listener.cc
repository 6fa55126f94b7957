#include "confinement/loopback_listener.h"

#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quillbar::platform::linux_desktop {
namespace {

sockaddr_storage loopbackAddress(int family, std::uint16_t port) {
  sockaddr_storage storage{};
  if (family == AF_INET6) {
    auto& address = reinterpret_cast<sockaddr_in6&>(storage);
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
  } else {
    auto& address = reinterpret_cast<sockaddr_in&>(storage);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
  }
  return storage;
}

socklen_t addressSize(int family) { return family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }

std::uint16_t boundPort(int descriptor) {
  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
  getsockname(descriptor, reinterpret_cast<sockaddr*>(&storage), &size);
  const auto port = storage.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(storage).sin6_port
                                                  : reinterpret_cast<sockaddr_in&>(storage).sin_port;
  return ntohs(port);
}

}  // namespace

LoopbackListener::LoopbackListener(int family) : descriptor_(socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  const sockaddr_storage address = loopbackAddress(family, 0);
  if (bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), addressSize(family)) != 0 ||
      listen(descriptor_, 16) != 0) {
    close(descriptor_);
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = boundPort(descriptor_);
}

LoopbackListener::~LoopbackListener() { close(descriptor_); }

namespace {

// Calls connect or bind on a fresh socket, keeping the call's errno.
template <typename Call>
int onFreshSocket(int family, std::uint16_t port, Call call) {
  const int descriptor = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_storage address = loopbackAddress(family, port);
  const int result = call(descriptor, reinterpret_cast<const sockaddr*>(&address), addressSize(family));
  const int error = errno;
  close(descriptor);
  errno = error;
  return result;
}

}  // namespace

int connectToLoopback(int family, std::uint16_t port) { return onFreshSocket(family, port, connect); }

int bindOnLoopback(int family, std::uint16_t port) { return onFreshSocket(family, port, bind); }

std::uint16_t freeLoopbackPort(int family) { return LoopbackListener(family).port(); }

}  // namespace quillbar::platform::linux_desktop
