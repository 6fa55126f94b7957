#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quillbar::platform::linux_desktop {

// A dbus-daemon of the test's own; the destructor ends it.
class SessionBusDaemon {
 public:
  // Listens at the address, such as "unix:path=...", "unix:abstract=..." or
  // "tcp:host=127.0.0.1,port=0", with HOME in `home` (where a tcp: bus
  // keeps the cookies it authenticates with). Throws std::runtime_error when
  // dbus-daemon cannot be started.
  SessionBusDaemon(const std::string& listenAddress, const std::filesystem::path& home);
  ~SessionBusDaemon();
  SessionBusDaemon(const SessionBusDaemon&) = delete;
  SessionBusDaemon& operator=(const SessionBusDaemon&) = delete;

  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string address_;
};

}  // namespace quillbar::platform::linux_desktop
