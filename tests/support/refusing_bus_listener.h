#pragma once

#include <filesystem>
#include <string>
#include <thread>

namespace quillbar::testing {

// A unix socket where a bus daemon would listen, that accepts each
// connection and closes it at once: a client's socket connects, and its
// D-Bus handshake then fails.
class RefusingBusListener {
 public:
  // Throws std::runtime_error when the path cannot be listened on.
  explicit RefusingBusListener(std::filesystem::path path);
  ~RefusingBusListener();
  RefusingBusListener(const RefusingBusListener&) = delete;
  RefusingBusListener& operator=(const RefusingBusListener&) = delete;

  // As DBUS_SESSION_BUS_ADDRESS names it.
  std::string address() const { return "unix:path=" + path_.string(); }

 private:
  std::filesystem::path path_;
  int descriptor_ = -1;
  std::thread refusing_;
};

}  // namespace quillbar::testing
