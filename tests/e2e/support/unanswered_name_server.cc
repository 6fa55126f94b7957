/*
 * Binds a silent UDP socket, then writes replacement resolver files to a temporary directory and
 * bind-mounts them over the system's. mounts_ counts the mounts made, and undo() goes by it, both
 * in the destructor and after a failed mount. Queries stay in the socket until hasBeenAsked()
 * drains them.
 */
#include "e2e/support/unanswered_name_server.h"

#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace quillbar::testing {
namespace {

constexpr int kNameServerPort = 53;

[[noreturn]] void throwSystemError(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

int silentUdpSocket() {
  int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) throwSystemError("socket for the name server");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kNameServerPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(descriptor);
    throwSystemError("binding 127.0.0.1:53");
  }
  return descriptor;
}

}  // namespace

UnansweredNameServer::UnansweredNameServer() : socket_(silentUdpSocket()) {
  char pattern[] = "/tmp/quillbar-resolver-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throwSystemError("mkdtemp");
  directory_ = pattern;
  std::ofstream(directory_ / "resolv.conf") << "nameserver 127.0.0.1\n";
  std::ofstream(directory_ / "hosts") << "127.0.0.1 localhost\n::1 localhost\n";
  bindOver(directory_ / "resolv.conf", "/etc/resolv.conf");
  bindOver(directory_ / "hosts", "/etc/hosts");
}

UnansweredNameServer::~UnansweredNameServer() { undo(); }

// When the second mount fails, mounts_ is 1, so /etc/resolv.conf is unmounted and /etc/hosts left
// alone.
void UnansweredNameServer::undo() {
  // The latest mount over a path is the one umount takes away.
  if (mounts_ > 1) umount("/etc/hosts");
  if (mounts_ > 0) umount("/etc/resolv.conf");
  mounts_ = 0;
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void UnansweredNameServer::bindOver(const std::filesystem::path& replacement, const char* target) {
  if (mount(replacement.c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
    // Built before undo(), whose system calls may change errno; undo() is called here because a
    // throwing constructor runs no destructor.
    const std::string failure = std::string("binding over ") + target + ": " + std::strerror(errno);
    undo();
    throw std::runtime_error(failure);
  }
  ++mounts_;
}

// The socket is non-blocking, so recv returns -1 once nothing waits, which ends the loop. queries_
// is kept between calls, so the answer stays true after the first query.
bool UnansweredNameServer::hasBeenAsked() {
  char query[512];
  while (recv(socket_, query, sizeof query, 0) >= 0) ++queries_;
  return queries_ > 0;
}

}  // namespace quillbar::testing
