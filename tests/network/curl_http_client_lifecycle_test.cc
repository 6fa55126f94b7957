// Requests over time: several at once, from completions, cancelled by
// destroying the client, and cut off by the time-outs while the loop runs on.
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "network/curl_client_test.h"
#include "platform/linux/owned_glib_source.h"
#include "support/run_main_loop_until.h"

namespace quillbar::testing {
namespace {

using platform::JsonOutcome;
using platform::linux_desktop::attachSource;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Longer than the 10 s total time-out of testOptions, so a request that times out still completes
// within the wait and is judged by its outcome.
constexpr milliseconds kLoopLimit{15'000};
// How long the loop keeps turning after the expected events, so that a repeated or cancelled
// completion would have the chance to show.
constexpr milliseconds kQuietPeriod{300};

// Counts the completions of one request and keeps the last outcome.
struct Completions {
  int count = 0;
  JsonOutcome last;

  // The returned function writes through this, so the object must stay in place for as long as its
  // request can still complete.
  std::function<void(JsonOutcome)> recorder() {
    return [this](JsonOutcome outcome) {
      ++count;
      last = std::move(outcome);
    };
  }
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Fractional seconds, so that time-outs can be compared as ratios: 1500 ms gives 1.5, not 1.
double seconds(milliseconds duration) { return std::chrono::duration<double>(duration).count(); }

TEST_F(CurlClientTest, RequestsInFlightTogetherEachCompleteOnce) {
  TickerFixtureProcess& fixture = startFixture({.scenario = "hold"});
  Client client(testOptions());
  std::array<Completions, 3> completions;
  for (Completions& each : completions) client.requestJson(fixture.url(), each.recorder());
  // Held unanswered, all three reach the fixture only if they run at once.
  ASSERT_TRUE(runMainLoopUntil([&] { return fixture.requests().size() == 3; }, kLoopLimit));
  for (const Completions& each : completions) EXPECT_EQ(each.count, 0);

  // Leaving "hold" lets the fixture answer the requests it is holding, now with the good body.
  fixture.setScenario("good");
  ASSERT_TRUE(runMainLoopUntil(
      [&] { return completions[0].count > 0 && completions[1].count > 0 && completions[2].count > 0; }, kLoopLimit));
  runMainLoopFor(kQuietPeriod);
  for (const Completions& each : completions) {
    EXPECT_EQ(each.count, 1);
    ASSERT_TRUE(each.last.has_value());
    EXPECT_EQ((*each.last)[0]["price_usd"], "3.42");
  }
}

TEST_F(CurlClientTest, ACompletionMayStartTheNextRequest) {
  TickerFixtureProcess& fixture = startFixture();
  Client client(testOptions());
  Completions second;
  Completions first;
  client.requestJson(fixture.url(), [&](JsonOutcome) {
    ++first.count;
    // Changed before the second request goes out, so the price 4.56 below can only come from that
    // request, not from the first answer.
    fixture.setScenario("good-2");
    client.requestJson(fixture.url(), second.recorder());
    EXPECT_EQ(second.count, 0) << "completed inside requestJson";
  });
  ASSERT_TRUE(runMainLoopUntil([&] { return second.count > 0; }, kLoopLimit));
  runMainLoopFor(kQuietPeriod);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 1);
  ASSERT_TRUE(second.last.has_value());
  EXPECT_EQ((*second.last)[0]["price_usd"], "4.56");
}

TEST_F(CurlClientTest, ACompletionMayDestroyTheClient) {
  auto client = std::make_unique<Client>(testOptions());
  Completions first;
  Completions second;
  // Records the outcome before the reset, which destroys the client while it is still running this
  // completion. Both requests get such a function, so whichever runs first ends the client.
  auto destroyClient = [&](Completions& mine) {
    return [&](JsonOutcome outcome) {
      mine.recorder()(std::move(outcome));
      client.reset();
    };
  };
  // Refused at their first step, both fail in the same turn: the second
  // completion is already queued when the first one ends the client.
  client->requestJson("http://127.0.0.1:1/v1/ticker/quillar/", destroyClient(first));
  client->requestJson("http://127.0.0.1:1/v1/ticker/quillar/", destroyClient(second));
  ASSERT_TRUE(runMainLoopUntil([&] { return client == nullptr; }, kLoopLimit));
  runMainLoopFor(kQuietPeriod);
  EXPECT_EQ(first.count, 1);
  // Destroying the client must also drop a completion that is already queued, not only transfers
  // still under way.
  EXPECT_EQ(second.count, 0);
}

struct DestroyCase {
  const char* when;
  bool waitForTheServer;
};

TEST_F(CurlClientTest, DestroyingTheClientCancelsWhatIsInFlight) {
  // The first case destroys the client before the loop has turned even once; the second does so
  // when the request has reached the server and awaits its answer.
  const DestroyCase cases[] = {{"right after the request", false}, {"while the server holds the answer", true}};
  for (const DestroyCase& row : cases) {
    SCOPED_TRACE(row.when);
    // A fresh fixture for each case, so that the request count of 1 below belongs to this case
    // alone.
    TickerFixtureProcess& fixture = startFixture({.scenario = "hold"});
    Completions completions;
    auto client = std::make_unique<Client>(testOptions());
    client->requestJson(fixture.url(), completions.recorder());
    if (row.waitForTheServer) {
      ASSERT_TRUE(runMainLoopUntil([&] { return fixture.requests().size() == 1; }, kLoopLimit));
    }
    client.reset();
    // Released only after the client is gone: a transfer that survived it would now get an answer
    // and be counted.
    fixture.setScenario("good");
    runMainLoopFor(kQuietPeriod);
    EXPECT_EQ(completions.count, 0);
  }
}

TEST_F(CurlClientTest, ATrickleEndsAtTheTotalTimeOutWhileTheLoopRunsOn) {
  TickerFixtureProcess& fixture = startFixture({.scenario = "trickle"});
  Options options = testOptions();
  options.totalTimeout = milliseconds(1500);
  Client client(options);

  constexpr milliseconds kTickInterval{20};
  // Counts the turns the loop gives to another source. At one tick per 20 ms, 1.5 s would ideally
  // give 75, and the last check accepts 38 or more.
  int ticks = 0;
  auto ticker = attachSource(
      g_timeout_source_new(static_cast<guint>(kTickInterval.count())), nullptr,
      [](gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        // Keeps the source repeating; otherwise it would fire once and the rate would say nothing.
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  const auto start = Clock::now();
  Completions completions;
  client.requestJson(fixture.url(), completions.recorder());
  ASSERT_TRUE(runMainLoopUntil([&] { return completions.count > 0; }, kLoopLimit));
  // With a total time-out of 1.5 s, the ratios below accept from 1.425 s to 3 s.
  const double elapsed = secondsSince(start);

  EXPECT_FALSE(completions.last.has_value());
  // Ended by the total time-out: not before it, and not long after.
  EXPECT_GE(elapsed / seconds(options.totalTimeout), 0.95);
  EXPECT_LE(elapsed / seconds(options.totalTimeout), 2.0);
  // The loop kept serving other sources at no less than half their rate.
  EXPECT_GE(ticks / (elapsed / seconds(kTickInterval)), 0.5);
}

TEST_F(CurlClientTest, AServerThatNeverHandshakesEndsAtTheConnectTimeOut) {
  // Listening but never accepting: the kernel completes the TCP handshake,
  // and nobody ever answers the TLS one.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  // Zeroed, so the port is 0 and the kernel picks a free one at bind.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  // Reads the chosen port back into address, in network byte order, hence the ntohs in the URL.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

  Options options = testOptions();
  // A tenth of the total time-out, so the elapsed time tells which of the two ended the request.
  options.connectTimeout = milliseconds(500);
  options.totalTimeout = milliseconds(5000);
  Client client(options);
  const auto start = Clock::now();
  Completions completions;
  client.requestJson("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1/ticker/quillar/",
                     completions.recorder());
  // Not an ASSERT, which would return from the test at once and leave the listener open.
  EXPECT_TRUE(runMainLoopUntil([&] { return completions.count > 0; }, kLoopLimit));
  const double elapsed = secondsSince(start);
  close(listener);

  EXPECT_FALSE(completions.last.has_value());
  EXPECT_GE(elapsed / seconds(options.connectTimeout), 0.95);
  // Below 2.5 s of the 5 s total, so the connect time-out must have ended it.
  EXPECT_LT(elapsed / seconds(options.totalTimeout), 0.5);
}

}  // namespace
}  // namespace quillbar::testing
