/*
 * Checks in forked children that Landlock scoping keeps a confined process from new
 * abstract-socket connections and from signalling its parent, and that a policy option or an older
 * ABI leaves the sockets reachable. The parent binds the listener before the fork, so it stands
 * outside the child's confinement, which is what scoping acts on. The child gathers failure texts
 * into one string, and "" means that its checks held. Where the child sends something, the parent
 * then reads it from the listener.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"

namespace quillbar::platform::linux_desktop {
namespace {

// A listening socket in the abstract namespace, as a session bus may use.
class AbstractListener {
 public:
  // The pid keeps test processes that run side by side from claiming the same name. The fork
  // copies the finished name into the child, so both sides use the parent's pid.
  AbstractListener() : name_("quillbar-confinement-" + std::to_string(getpid())) {
    descriptor_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = this->address();
    if (bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), size()) != 0 || listen(descriptor_, 4) != 0) {
      throw std::runtime_error("cannot listen on an abstract socket");
    }
  }
  ~AbstractListener() { close(descriptor_); }

  // Gives -1 when connect fails, with its errno still set for the caller to judge.
  int connectNew() const {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = this->address();
    return connect(descriptor, reinterpret_cast<const sockaddr*>(&address), size()) == 0 ? descriptor : -1;
  }

  // What the first connection sent, read once its sender has ended.
  std::string firstReceived() const {
    // Takes the oldest connection in the backlog, which holds the sent bytes even after the child
    // has exited; with none queued, accept would block.
    const int accepted = accept(descriptor_, nullptr, nullptr);
    char buffer[64];
    const ssize_t count = read(accepted, buffer, sizeof buffer);
    close(accepted);
    return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string();
  }

 private:
  sockaddr_un address() const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name_.copy(address.sun_path + 1, sizeof address.sun_path - 1);  // sun_path[0] = 0: abstract
    return address;
  }
  // An abstract name is compared over the whole given length, zeros included, so only the bytes in
  // use count: for pid 1234 that is 2 + 1 + 25 = 28.
  socklen_t size() const { return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size()); }

  std::string name_;
  int descriptor_ = -1;
};

TEST(Scoping, KeepsAConnectionMadeBeforeButRefusesNewAbstractConnectionsAndSignals) {
  if (auto reason = missingLandlock(landlock_abi::kScoping, "scoping")) GTEST_SKIP() << *reason;
  const AbstractListener listener;
  EXPECT_EQ(runInForkedChild([&] {
              const int connection = listener.connectNew();
              if (connection < 0) return std::string("connecting before confinement failed");
              std::string failures = confineCompletely({});
              failures +=
                  expectSuccess("send on the connection made before", [&] { return write(connection, "hello", 5); });
              failures += expectFailure("connect anew", EPERM, [&] { return listener.connectNew(); });
              // Signal 0 delivers nothing and only asks for permission, so the parent is left
              // undisturbed even if the refusal fails to come.
              failures += expectFailure("signal the parent", EPERM, [] { return kill(getppid(), 0); });
              return failures;
            }),
            "");
  EXPECT_EQ(listener.firstReceived(), "hello");
}

// A session bus on an abstract socket is connected after the confinement.
TEST(Scoping, WithAbstractSocketsReachableConnectsAnewButStillRefusesSignals) {
  if (auto reason = missingLandlock(landlock_abi::kScoping, "scoping")) GTEST_SKIP() << *reason;
  const AbstractListener listener;
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = confineCompletely(
                  {.readOnlyBeneath = {}, .allowedConnectPorts = {}, .abstractUnixSocketsReachable = true});
              const int connection = listener.connectNew();
              failures += expectTrue("connect anew", connection >= 0);
              failures += expectSuccess("send on it", [&] { return write(connection, "anew", 4); });
              failures += expectFailure("signal the parent", EPERM, [] { return kill(getppid(), 0); });
              return failures;
            }),
            "");
  EXPECT_EQ(listener.firstReceived(), "anew");
}

// Without scoping in the kernel, abstract sockets stay reachable; the line
// saying so is checked with the other older kernels' lines.
TEST(Scoping, OnAnOlderAbiLeavesAbstractSocketsReachable) {
  if (auto reason = missingLandlock(landlock_abi::kDeviceIoctl, "Landlock ABI 5")) GTEST_SKIP() << *reason;
  const AbstractListener listener;
  EXPECT_EQ(runInForkedChild([&] {
              // With ABI 5 passed in, the result counts as not done even on a newer kernel, and
              // the connection below still works.
              std::string failures = expectTrue("incomplete", !confineProcess({}, landlock_abi::kDeviceIoctl));
              failures += expectSuccess("connect anew", [&] { return listener.connectNew(); });
              return failures;
            }),
            "");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
