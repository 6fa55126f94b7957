// Reachability follows the kernel's routes at once, without a loop turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/network/route_table_reachability.h"
#include "support/private_network.h"
#include "support/run_command.h"

namespace quillbar::testing {
namespace {

using platform::linux_desktop::RouteTableReachability;

class RouteTableReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PrivateNetwork::unavailableReason().empty()) {
      GTEST_SKIP() << "no private network namespace: " << PrivateNetwork::unavailableReason();
    }
  }

  // `ip ARGUMENTS...`, failing the test when it fails.
  static void ip(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"ip"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(runCommand(command), 0) << "ip command failed";
  }

  RouteTableReachability reachability;
};

struct RouteCase {
  const char* family;
  std::vector<std::string> route;  // the words after `ip FAMILY route add`
  bool reachable;
};

// Routes only on lo, so no packet could ever leave the namespace.
const RouteCase kRouteCases[] = {
    {"-4", {"default", "dev", "lo"}, true},
    {"-6", {"default", "dev", "lo"}, true},
    {"-4", {"blackhole", "default"}, false},
    {"-4", {"unreachable", "default"}, false},
    {"-6", {"prohibit", "default"}, false},
    {"-4", {"throw", "default"}, false},
    {"-4", {"default", "dev", "lo", "table", "100"}, false},  // not the main table
    {"-4", {"10.0.0.0/8", "dev", "lo"}, false},               // not a default route
};

std::vector<std::string> routeCommand(const char* verb, const RouteCase& row) {
  std::vector<std::string> command = {row.family, "route", verb};
  command.insert(command.end(), row.route.begin(), row.route.end());
  return command;
}

TEST_F(RouteTableReachabilityTest, OnlyAUsableDefaultRouteOfTheMainTableCounts) {
  ASSERT_EQ(RouteTableReachability::hasDefaultRoute(), false) << "the namespace should start with lo alone";
  for (const RouteCase& row : kRouteCases) {
    SCOPED_TRACE(std::string(row.family) + " " + ::testing::PrintToString(row.route));
    ip(routeCommand("add", row));
    EXPECT_EQ(RouteTableReachability::hasDefaultRoute(), row.reachable) << "right after adding";
    EXPECT_EQ(reachability.isNetworkReachable(), row.reachable);
    ip(routeCommand("del", row));
    EXPECT_EQ(RouteTableReachability::hasDefaultRoute(), false) << "right after removing";
  }
}

TEST_F(RouteTableReachabilityTest, ADefaultRouteCountsOnlyIfItsLinkHasACarrier) {
  // The kernel marks a route "linkdown" as it is added, but for a carrier
  // that changes later it updates the mark a moment after (its link watch
  // work), so only the state at adding is checked.
  for (bool peerUp : {false, true}) {
    SCOPED_TRACE(peerUp ? "peer up" : "peer down");
    // A veth pair stays inside the namespace; its peer's state is the carrier.
    ip({"link", "add", "veth0", "type", "veth", "peer", "name", "veth1"});
    if (peerUp) ip({"link", "set", "veth1", "up"});
    ip({"link", "set", "veth0", "up"});
    ip({"address", "add", "192.0.2.1/24", "dev", "veth0"});
    ip({"route", "add", "default", "via", "192.0.2.254", "dev", "veth0"});
    EXPECT_EQ(RouteTableReachability::hasDefaultRoute(), peerUp);
    ip({"link", "delete", "veth0"});
  }
}

}  // namespace
}  // namespace quillbar::testing
