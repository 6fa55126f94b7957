#pragma once

#include <cstdint>

namespace quillbar::testing {

// A TCP listener on 127.0.0.1 that never accepts: the kernel completes each
// connection into the backlog, and the client then waits for a TLS
// handshake that never comes.
class StalledListener {
 public:
  // Throws std::runtime_error when the port cannot be listened on.
  explicit StalledListener(std::uint16_t port);
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  // Whether a connection waits in the backlog.
  bool hasWaitingConnection() const;

 private:
  int descriptor_ = -1;
};

}  // namespace quillbar::testing
