/*
 * Listens on a unix socket and uses one thread to accept clients, which it either closes or keeps
 * open unanswered. The thread starts only after listen() has succeeded. The destructor joins it
 * before reading held_, so that vector needs no lock.
 */
#include "support/refusing_bus_listener.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace quillbar::testing {

RefusingBusListener::RefusingBusListener(std::filesystem::path path, Refusal refusal)
    : path_(std::move(path)), descriptor_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying one byte less than the array holds keeps the zero from the initialiser as terminator.
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  if (descriptor_ < 0 || bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(descriptor_, 16) != 0) {
    // The error text is taken before close() can change errno.
    std::string reason = std::strerror(errno);
    if (descriptor_ >= 0) close(descriptor_);
    throw std::runtime_error("cannot listen on " + path_.string() + ": " + reason);
  }
  refusing_ = std::thread([this, refusal] { refuse(refusal); });
}

RefusingBusListener::~RefusingBusListener() {
  // Wakes the thread from a blocked accept4(), which then fails and ends the loop; close() alone
  // need not wake it, and join() could hang.
  shutdown(descriptor_, SHUT_RDWR);
  refusing_.join();
  close(descriptor_);
  for (int client : held_) close(client);
  std::filesystem::remove(path_);
}

void RefusingBusListener::refuse(Refusal refusal) {
  // Ends when the destructor shuts the socket down.
  for (int client; (client = accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    if (refusal == Refusal::kClosesAtOnce) {
      close(client);
    } else {
      held_.push_back(client);
    }
  }
}

}  // namespace quillbar::testing
