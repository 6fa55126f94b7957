#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/loopback_listener.h"
#include "confinement/temporary_tree.h"

namespace quillbar::platform::linux_desktop {
namespace {

class NetworkConfinement : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (auto reason = missingLandlock(landlock_abi::kNetwork, "TCP rules")) GTEST_SKIP() << *reason;
  }
  int family() const { return GetParam(); }
};

TEST_P(NetworkConfinement, ConnectsOnlyToAllowedPorts) {
  const LoopbackListener allowed(family());
  const LoopbackListener other(family());
  const ConfinementPolicy policy{.readOnlyBeneath = {}, .allowedConnectPorts = {allowed.port()}};
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = confineWithLandlock(policy);
              failures += expectSuccess("connect to the allowed port",
                                        [&] { return connectToLoopback(family(), allowed.port()); });
              failures += expectFailure("connect to another listening port", EACCES,
                                        [&] { return connectToLoopback(family(), other.port()); });
              return failures;
            }),
            "");
}

TEST_P(NetworkConfinement, BindsNoPortNotEvenAnAllowedConnectPort) {
  const std::uint16_t freePort = freeLoopbackPort(family());
  const ConfinementPolicy policy{.readOnlyBeneath = {}, .allowedConnectPorts = {freePort}};
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = confineWithLandlock(policy);
              failures +=
                  expectFailure("bind to a port the kernel picks", EACCES, [&] { return bindOnLoopback(family(), 0); });
              failures += expectFailure("bind to the allowed connect port", EACCES,
                                        [&] { return bindOnLoopback(family(), freePort); });
              return failures;
            }),
            "");
}

INSTANTIATE_TEST_SUITE_P(LoopbackFamilies, NetworkConfinement, testing::Values(AF_INET, AF_INET6),
                         [](const auto& info) { return info.param == AF_INET6 ? "IPv6" : "IPv4"; });

// On a kernel without network rules TCP stays open; the line saying so is
// checked with the other older kernels' lines.
TEST(NetworkConfinementOnOlderAbi, LeavesTcpOpenButFilesConfined) {
  if (auto reason = missingLandlock(landlock_abi::kTruncate, "Landlock ABI 3")) GTEST_SKIP() << *reason;
  const LoopbackListener unlisted(AF_INET);
  const TemporaryTree tree;
  const ConfinementPolicy policy{.readOnlyBeneath = {}, .allowedConnectPorts = {443}};
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = expectTrue("incomplete", !confineProcess(policy, landlock_abi::kTruncate));
              failures += expectSuccess("connect to an unlisted port",
                                        [&] { return connectToLoopback(AF_INET, unlisted.port()); });
              failures += expectFailure("create a file", EACCES,
                                        [&] { return open((tree.root() / "new").c_str(), O_CREAT | O_WRONLY, 0600); });
              return failures;
            }),
            "");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
