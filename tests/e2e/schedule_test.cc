// When the real binary asks the service: one request at a time, however the
// service stalls, and a regular fetch that found no network is made up for
// at the first tick that finds it again.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/api_host_on_loopback.h"
#include "e2e/support/end_to_end_fixture.h"
#include "e2e/support/stalled_listener.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The client ends of TCP connections to port 443 in this network namespace
// that are connecting or connected, by local port, read from the kernel.
std::set<unsigned> openClientPorts() {
  constexpr unsigned kEstablished = 0x01;
  constexpr unsigned kSynSent = 0x02;
  std::set<unsigned> ports;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);  // the heading
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      unsigned stateValue = std::stoul(state, nullptr, 16);
      if (std::stoul(remote.substr(remote.find(':') + 1), nullptr, 16) != 443) continue;
      if (stateValue != kEstablished && stateValue != kSynSent) continue;
      ports.insert(std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
    }
  }
  return ports;
}

// Watches quillbar's connections for a while: how many were open at once at
// most, and when each one was first seen.
struct ConnectionWatch {
  std::size_t mostOpenAtOnce = 0;
  std::map<unsigned, Clock::time_point> firstSeen;

  void watchFor(std::chrono::milliseconds duration) {
    pollWithMainLoop(
        [this] {
          std::set<unsigned> open = openClientPorts();
          mostOpenAtOnce = std::max(mostOpenAtOnce, open.size());
          for (unsigned port : open) firstSeen.try_emplace(port, Clock::now());
          return false;
        },
        duration, 50ms);
  }
  std::vector<Clock::time_point> starts() const {
    std::vector<Clock::time_point> times;
    for (const auto& [port, seen] : firstSeen) times.push_back(seen);
    std::sort(times.begin(), times.end());
    return times;
  }
};

struct StallCase {
  const char* description;
  bool beforeTheHandshake;  // else after the request, in the fixture's "hold"
  std::chrono::seconds limit;
  std::chrono::seconds watched;
};

class AStallingService : public EndToEndFixture, public ::testing::WithParamInterface<StallCase> {};

TEST_P(AStallingService, GetsOneConnectionAtATimeAndTheNextOnlyAfterTheFirstFailedAtItsLimit) {
  std::unique_ptr<StalledListener> listener;
  if (GetParam().beforeTheHandshake) {
    listener = std::make_unique<StalledListener>(443);
    startWithoutFixture();
  } else {
    startWith("hold");
  }
  ConnectionWatch watch;
  watch.watchFor(GetParam().watched);

  EXPECT_EQ(watch.mostOpenAtOnce, 1U);
  const std::vector<Clock::time_point> starts = watch.starts();
  ASSERT_EQ(starts.size(), 2U) << "connections made while watching";
  EXPECT_GE(starts[1] - starts[0], GetParam().limit - 500ms);
  EXPECT_EQ(firstLines(quillbar->outputTexts(), 2), kFailureLines);
  EXPECT_EQ(panel->label(), "Fetching price...");
}

INSTANTIATE_TEST_SUITE_P(Stalls, AStallingService,
                         ::testing::Values(StallCase{"before the TLS handshake", true, 10s, 15s},
                                           StallCase{"after the request", false, 30s, 40s}),
                         DescribedCaseName{});

TEST_F(EndToEndFixture, ARegularFetchThatFoundNoNetworkRunsAtTheFirstTickThatFindsIt) {
  executable = QUILLBAR_FAST_SCHEDULE_EXECUTABLE;  // regular fetches every 7 s, retries every 2 s
  startWith("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  ASSERT_TRUE(requestsReach(1, 1s));
  const Clock::time_point launch = tickerRequestArrivals().front();

  // The regular fetch at 7 s and the retry ticks at 6 and 8 s find no route.
  runMainLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(launch + 5s - Clock::now()));
  setDefaultRoute(false);
  runMainLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(launch + 9s - Clock::now()));
  EXPECT_EQ(tickerRequestCount(), 1U);

  // The retry at 10 s makes up for it, long before the regular one at 14 s.
  setDefaultRoute(true);
  ASSERT_TRUE(requestsReach(2, 3s));
  const auto madeUpAfter = tickerRequestArrivals()[1] - launch;
  EXPECT_GE(madeUpAfter, 9s);
  EXPECT_LT(madeUpAfter, 12s);
  EXPECT_THAT(quillbar->outputTexts(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace quillbar::testing
