#pragma once

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quillbar::testing {

// A unix socket where a bus daemon would listen, that accepts each
// connection and then fails the client's D-Bus handshake: by closing the
// connection at once, or by never answering it.
class RefusingBusListener {
 public:
  enum class Refusal { kClosesAtOnce, kNeverAnswers };

  // Throws std::runtime_error when the path cannot be listened on.
  explicit RefusingBusListener(std::filesystem::path path, Refusal refusal = Refusal::kClosesAtOnce);
  ~RefusingBusListener();
  RefusingBusListener(const RefusingBusListener&) = delete;
  RefusingBusListener& operator=(const RefusingBusListener&) = delete;

  // As DBUS_SESSION_BUS_ADDRESS names it.
  std::string address() const { return "unix:path=" + path_.string(); }

 private:
  void refuse(Refusal refusal);

  std::filesystem::path path_;
  int descriptor_ = -1;
  // The connections left unanswered, closed by the destructor once the
  // thread has ended.
  std::vector<int> held_;
  std::thread refusing_;
};

}  // namespace quillbar::testing
