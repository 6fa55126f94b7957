#pragma once

#include <filesystem>
#include <string>

namespace quillbar::testing {

// A name server that takes every query and answers none: a UDP socket on
// port 53 of the test's loopback, named alone in /etc/resolv.conf, with
// /etc/hosts left without the API host, so that every lookup of it hangs in
// the resolver. Both files are bind-mounted over in the test process's own
// mount namespace, and the mounts go with the object.
class UnansweredNameServer {
 public:
  // Throws std::runtime_error when the socket or the mounts cannot be made.
  UnansweredNameServer();
  ~UnansweredNameServer();
  UnansweredNameServer(const UnansweredNameServer&) = delete;
  UnansweredNameServer& operator=(const UnansweredNameServer&) = delete;

  // Whether a query has arrived; reads what is waiting without blocking.
  bool hasBeenAsked();

 private:
  void bindOver(const std::filesystem::path& replacement, const char* target);
  // Takes the mounts away, closes the socket and removes the files.
  void undo();

  std::filesystem::path directory_;
  int socket_ = -1;
  int mounts_ = 0;
  int queries_ = 0;
};

}  // namespace quillbar::testing
