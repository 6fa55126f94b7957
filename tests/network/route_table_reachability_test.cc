// Reachability follows the kernel's routes at once, without a loop turn,
// whatever changed them: the answer of a long-lived RouteTableReachability,
// which follows notifications, is checked against the expected one and
// against a fresh route dump after every change.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/network/dump_default_routes.h"
#include "platform/linux/network/route_table_reachability.h"
#include "support/private_network.h"
#include "support/run_command.h"
#include "support/run_main_loop_until.h"

namespace quillbar::testing {
namespace {

using platform::linux_desktop::dumpDefaultRoutes;
using platform::linux_desktop::RouteTableReachability;
using Words = std::vector<std::string>;

// `ip ARGUMENTS...`, failing the test when it fails.
void ip(const Words& arguments) {
  Words command = {"ip"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(runCommand(command), 0) << "ip command failed: " << ::testing::PrintToString(arguments);
}

class RouteTableReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PrivateNetwork::unavailableReason().empty()) {
      GTEST_SKIP() << "no private network namespace: " << PrivateNetwork::unavailableReason();
    }
  }

  // The answer, which must be a fresh dump's too.
  static bool answer(RouteTableReachability& reachability) {
    const bool followed = reachability.isNetworkReachable();
    auto dumped = dumpDefaultRoutes();
    EXPECT_TRUE(dumped) << dumped.failure().reason;
    if (dumped) {
      EXPECT_EQ(followed, dumped.value().anyUsable()) << "the followed routes differ from a fresh dump";
    }
    return followed;
  }
};

struct RouteCase {
  const char* family;
  Words route;  // the words after `ip FAMILY route add`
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
    {"-4", {"default", "dev", "lo", "table", "100"}, false},   // not the main table
    {"-4", {"default", "dev", "lo", "table", "1000"}, false},  // nor one past rtm_table's byte
    {"-4", {"10.0.0.0/8", "dev", "lo"}, false},                // not a default route
};

Words routeCommand(const char* verb, const RouteCase& row) {
  Words command = {row.family, "route", verb};
  command.insert(command.end(), row.route.begin(), row.route.end());
  return command;
}

TEST_F(RouteTableReachabilityTest, OnlyAUsableDefaultRouteOfTheMainTableCounts) {
  RouteTableReachability reachability;
  ASSERT_FALSE(answer(reachability)) << "the namespace should start with lo alone";
  for (const RouteCase& row : kRouteCases) {
    SCOPED_TRACE(std::string(row.family) + " " + ::testing::PrintToString(row.route));
    ip(routeCommand("add", row));
    EXPECT_EQ(answer(reachability), row.reachable) << "right after adding";
    ip(routeCommand("del", row));
    EXPECT_FALSE(answer(reachability)) << "right after removing";
  }
}

TEST_F(RouteTableReachabilityTest, AnswersFromTheRoutesThatExistWhenItIsMade) {
  ip({"route", "add", "default", "dev", "lo"});
  RouteTableReachability reachability;
  EXPECT_TRUE(answer(reachability));
  ip({"route", "del", "default", "dev", "lo"});
  EXPECT_FALSE(answer(reachability));
}

// One change and what the answer is right after it; none: not checked.
struct Step {
  Words ip;
  std::optional<bool> reachable;
};

struct ChangeCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const ChangeCase& change, std::ostream* out) { *out << change.name; }

// A veth pair stays inside the namespace; its peer's state is veth0's carrier.
const std::vector<Step> kVethWithCarrier = {
    {{"link", "add", "veth0", "type", "veth", "peer", "name", "veth1"}, std::nullopt},
    {{"link", "set", "veth1", "up"}, std::nullopt},
    {{"link", "set", "veth0", "up"}, std::nullopt},
    {{"address", "add", "192.0.2.1/24", "dev", "veth0"}, std::nullopt},
};

std::vector<Step> onVeth(std::vector<Step> steps) {
  steps.insert(steps.begin(), kVethWithCarrier.begin(), kVethWithCarrier.end());
  return steps;
}

const Step kAddGatewayRoute = {{"route", "add", "default", "via", "192.0.2.254", "dev", "veth0"}, true};

// Changes whose route notifications alone would not tell the answer: the
// kernel drops or marks routes silently, or does not say which it replaced.
const ChangeCase kChangeCases[] = {
    {"TwoDefaultRoutesOneRemoved",
     {{{"route", "add", "default", "dev", "lo", "metric", "10"}, true},
      {{"route", "add", "default", "dev", "lo", "metric", "20"}, true},
      {{"route", "del", "default", "dev", "lo", "metric", "10"}, true},
      {{"route", "del", "default", "dev", "lo", "metric", "20"}, false}}},
    {"BlackholeReplacedByARoute",
     {{{"route", "add", "blackhole", "default"}, false},
      {{"route", "replace", "default", "dev", "lo"}, true},
      {{"route", "replace", "unreachable", "default"}, false}}},
    {"UsableAndBlackholeSideBySide",
     {{{"route", "add", "default", "dev", "lo"}, true},
      {{"route", "append", "blackhole", "default"}, true},
      {{"route", "del", "default", "dev", "lo"}, false}}},
    {"IPv4RoutesGoWithTheLinksLastAddress",
     onVeth({kAddGatewayRoute, {{"address", "del", "192.0.2.1/24", "dev", "veth0"}, false}})},
    {"IPv4RoutesGoWhenTheLinkGoesDown", onVeth({kAddGatewayRoute, {{"link", "set", "veth0", "down"}, false}})},
    {"RoutesGoWithTheirLink", onVeth({kAddGatewayRoute,
                                      {{"-6", "route", "add", "default", "dev", "veth0"}, true},
                                      {{"link", "delete", "veth0"}, false}})},
    {"IPv6MultipathLosesOneGatewayThenTheOther",
     onVeth({{{"-6", "route", "add", "default", "via", "fe80::1", "dev", "veth0"}, true},
             {{"-6", "route", "append", "default", "via", "fe80::2", "dev", "veth0"}, true},
             {{"-6", "route", "del", "default", "via", "fe80::1", "dev", "veth0"}, true},
             {{"-6", "route", "del", "default", "via", "fe80::2", "dev", "veth0"}, false}})},
    {"IPv4MultipathRemoved", onVeth({{{"route", "add", "default", "nexthop", "via", "192.0.2.253", "dev", "veth0",
                                       "nexthop", "via", "192.0.2.254", "dev", "veth0"},
                                      true},
                                     {{"route", "del", "default"}, false}})},
    {"RouteThroughANexthopThatIsRemoved",
     onVeth({{{"nexthop", "add", "id", "7", "via", "192.0.2.254", "dev", "veth0"}, false},
             {{"route", "add", "default", "nhid", "7"}, true},
             {{"nexthop", "del", "id", "7"}, false}})},
};

class RouteChanges : public RouteTableReachabilityTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RouteChanges, AreFollowedAtOnce) {
  RouteTableReachability reachability;
  ASSERT_FALSE(answer(reachability));
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE(::testing::PrintToString(step.ip));
    ip(step.ip);
    if (step.reachable) {
      EXPECT_EQ(answer(reachability), *step.reachable);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernel, RouteChanges, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouteTableReachabilityTest, ADefaultRouteCountsOnlyIfItsLinkHasACarrier) {
  for (bool peerUp : {false, true}) {
    SCOPED_TRACE(peerUp ? "peer up" : "peer down");
    RouteTableReachability reachability;
    ip({"link", "add", "veth0", "type", "veth", "peer", "name", "veth1"});
    if (peerUp) ip({"link", "set", "veth1", "up"});
    ip({"link", "set", "veth0", "up"});
    ip({"address", "add", "192.0.2.1/24", "dev", "veth0"});
    ip({"route", "add", "default", "via", "192.0.2.254", "dev", "veth0"});
    EXPECT_EQ(answer(reachability), peerUp);
    ip({"link", "delete", "veth0"});
  }
}

TEST_F(RouteTableReachabilityTest, FollowsTheCarrierOnceTheKernelHasMarkedTheRoute) {
  RouteTableReachability reachability;
  for (const Step& step : kVethWithCarrier) ip(step.ip);
  ip(kAddGatewayRoute.ip);
  ASSERT_TRUE(answer(reachability));
  // The kernel's link watch marks the route "linkdown" a moment after the
  // carrier goes, with no route notification. It can do so between the
  // answer and a fresh dump, so the two are compared only once it has.
  ip({"link", "set", "veth1", "down"});
  EXPECT_TRUE(pollWithMainLoop([&] { return !reachability.isNetworkReachable(); }, std::chrono::seconds(5)))
      << "the lost carrier never showed";
  EXPECT_FALSE(answer(reachability));
  ip({"link", "set", "veth1", "up"});
  EXPECT_TRUE(pollWithMainLoop([&] { return reachability.isNetworkReachable(); }, std::chrono::seconds(5)))
      << "the carrier's return never showed";
  EXPECT_TRUE(answer(reachability));
}

// A queue too small for the changes between two questions overflows; the
// kernel then drops notifications, the default route's among them, and says
// so once.
TEST_F(RouteTableReachabilityTest, LostNotificationsAreMadeUpByAFreshDump) {
  constexpr int kTinyQueueBytes = 1;  // the kernel rounds it up to its minimum
  constexpr int kChanges = 200;
  RouteTableReachability reachability(kTinyQueueBytes);
  ASSERT_FALSE(answer(reachability));

  const std::string batch = ::testing::TempDir() + "route-churn.batch";
  for (const char* verb : {"add", "del"}) {
    {
      std::ofstream commands(batch);
      for (int index = 0; index < kChanges; ++index) {
        commands << "route " << verb << " 10.1." << index << ".0/24 dev lo\n";
      }
      commands << "route " << verb << " default dev lo\n";
    }
    SCOPED_TRACE(std::string("churn then ") + verb);
    ip({"-batch", batch});
    EXPECT_EQ(answer(reachability), std::string(verb) == "add");
  }
  std::remove(batch.c_str());
}

}  // namespace
}  // namespace quillbar::testing
