/*
 * Moves the calling thread into new network and mount namespaces and turns on the loopback link
 * there, because a new network namespace starts with lo down. The outcome is one shared string: it
 * begins as a refusal, a failing step overwrites it, and only a complete run leaves it empty.
 */
#include "support/private_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbar::testing {
namespace {

// Reads errno, so it has to run before another call can change it; bringLoopbackUp() builds its
// message before close() for that reason.
std::string failure(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

std::string bringLoopbackUp() {
  int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return failure("socket for lo");
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  std::string result;
  // SIOCSIFFLAGS replaces the whole set of flags, so the present ones are read first and IFF_UP is
  // added to them.
  if (ioctl(descriptor, SIOCGIFFLAGS, &request) != 0) {
    result = failure("reading the flags of lo");
  } else {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (ioctl(descriptor, SIOCSIFFLAGS, &request) != 0) result = failure("bringing lo up");
  }
  close(descriptor);
  return result;
}

}  // namespace

std::string& PrivateNetwork::reason() {
  static std::string text = "the namespaces were not entered";
  return text;
}

const std::string& PrivateNetwork::unavailableReason() { return reason(); }

void PrivateNetwork::enter() {
  if (geteuid() != 0) {
    reason() = "needs root to make a network namespace";
    return;
  }
  if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
    reason() = failure("unshare(CLONE_NEWNET | CLONE_NEWNS)");
    return;
  }
  // Without this a test's bind mount would reach the host's mount table.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    reason() = failure("making the mounts private");
    return;
  }
  reason() = bringLoopbackUp();
}

}  // namespace quillbar::testing
