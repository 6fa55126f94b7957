#pragma once

#include <sys/types.h>

#include <string>

namespace quillbar::platform::linux_desktop {

// A dbus-daemon of the test's own; the destructor ends it.
class SessionBusDaemon {
 public:
  // Listens at the address, such as "unix:path=..." or "unix:abstract=...".
  // Throws std::runtime_error when dbus-daemon cannot be started.
  explicit SessionBusDaemon(const std::string& listenAddress);
  ~SessionBusDaemon();
  SessionBusDaemon(const SessionBusDaemon&) = delete;
  SessionBusDaemon& operator=(const SessionBusDaemon&) = delete;

  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string address_;
};

}  // namespace quillbar::platform::linux_desktop
