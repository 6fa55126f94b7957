#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/api_host_on_loopback.h"
#include "e2e/support/end_to_end_fixture.h"
#include "e2e/support/new_bus_connections.h"
#include "e2e/support/stalled_listener.h"
#include "e2e/support/unanswered_name_server.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::IsEmpty;

// The whole fetch's time-out that --once promises.
constexpr auto kOnceTimeout = 5s;

const std::string kWaybarShowing =
    R"({"text":"Quillar: $3.42","tooltip":"0.00008123 BTC\n\n1h: -0.52%\n24h: 2.17%\n7d: -11.03%\n\n)"
    R"(Market Cap: $1,234,567,890.00\nRank: 7\n\nUpdated: 1/01/2018 00:00 AM","class":"showing"})";

class Once : public EndToEndFixture {
 protected:
  // quillbar --once with a private session bus in its environment, so that
  // anything it put there would be seen; or with none at all.
  void startOnce(const std::vector<std::string>& options, bool withBus = true) {
    std::vector<std::string> arguments{"--once"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (withBus) connections_.emplace(bus->connect().get());
    startedAt = Clock::now();
    startQuillbar(withBus ? bus->address() : "", arguments);
  }

  // Waits for the end, then for the last lines on the way through the pipes.
  bool ended(std::chrono::milliseconds timeout) {
    if (!quillbar->waitForExit(timeout)) return false;
    endedAt = Clock::now();
    runMainLoopFor(200ms);
    return true;
  }

  std::vector<std::string> busConnections() {
    if (!connections_) return {};
    runMainLoopFor(100ms);
    return connections_->names();
  }

  long long elapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - startedAt).count();
  }

  Clock::time_point startedAt;
  Clock::time_point endedAt;

 private:
  std::optional<NewBusConnections> connections_;
};

TEST_F(Once, ALineThatCannotBeWrittenEndsWithStatusOneAndSaysWhy) {
  startFixture("good");
  // A shell points quillbar's standard output at a device that is always full.
  executable = "/bin/sh";
  startQuillbar("", {"-c", "exec \"$0\" --once >/dev/full", QUILLBAR_EXECUTABLE});
  ASSERT_TRUE(ended(kOnceTimeout + 3s)) << "quillbar --once did not end";

  EXPECT_EQ(quillbar->exitStatus(), 1);
  EXPECT_EQ(complaints(*quillbar),
            std::vector<std::string>{"quillbar: cannot write the bar's line: No space left on device"});
  EXPECT_EQ(tickerRequestCount(), 1U);
}

struct AnswerCase {
  const char* description;
  std::string scenario;  // empty: no default route, and no fixture
  std::vector<std::string> options;
  bool withBus;
  int status;
  std::vector<std::string> output;
  std::vector<std::string> errors;
};

class OnceAnswer : public Once, public ::testing::WithParamInterface<AnswerCase> {};

// Byte for byte on both streams, and one request at most.
TEST_P(OnceAnswer, PrintsThePriceOrWhyNotAndEndsWithItsStatus) {
  const AnswerCase& answer = GetParam();
  if (answer.scenario.empty()) {
    setDefaultRoute(false);
  } else {
    startFixture(answer.scenario);
  }
  startOnce(answer.options, answer.withBus);
  ASSERT_TRUE(ended(kOnceTimeout + 3s)) << "quillbar --once did not end";

  EXPECT_EQ(quillbar->exitStatus(), answer.status);
  EXPECT_EQ(quillbar->outputTexts(), answer.output);
  EXPECT_EQ(complaints(*quillbar), answer.errors);
  if (fixture) {
    EXPECT_EQ(tickerRequestCount(), 1U);
  }
  EXPECT_THAT(busConnections(), IsEmpty());
  std::printf("ended after %lld ms\n", elapsedMilliseconds());
}

const std::vector<std::string> kPriceLine{"Quillar: $3.42"};

INSTANTIATE_TEST_SUITE_P(
    Answers, OnceAnswer,
    ::testing::Values(
        AnswerCase{"good, plain unless named", "good", {}, true, 0, kPriceLine, {}},
        AnswerCase{"good, no session bus at all", "good", {}, false, 0, kPriceLine, {}},
        AnswerCase{"good, waybar", "good", {"--bar=waybar"}, true, 0, {kWaybarShowing}, {}},
        AnswerCase{"good, polybar, a name of tags",
                   "tag-name",
                   {"--bar=polybar"},
                   true,
                   0,
                   {"%\u2060{A1:touch clicked:}Quil%\u2060{F#f00}lar%\u2060{A}: $3.42"},
                   {}},
        AnswerCase{"an HTML error page",
                   "html-error",
                   {},
                   true,
                   1,
                   {},
                   {"data pull failed", "nil", "quillbar: no price: the fetch failed"}},
        AnswerCase{"a JSON object", "json-object", {}, true, 1, {}, {"quillbar: no price: the answer holds no ticker"}},
        AnswerCase{
            "an empty array", "empty-array", {}, true, 1, {}, {"quillbar: no price: the answer holds no ticker"}},
        AnswerCase{"no default route", "", {}, true, 1, {}, {"quillbar: no price: the network is unreachable"}},
        // genmon shows standard output whatever the status: the reason in
        // its tooltip, the lines on standard error as for every bar.
        AnswerCase{"an HTML error page, genmon",
                   "html-error",
                   {"--bar=genmon"},
                   true,
                   1,
                   {"<txt>no price</txt><tool>no price: the fetch failed</tool>"},
                   {"data pull failed", "nil", "quillbar: no price: the fetch failed"}},
        AnswerCase{"no default route, genmon",
                   "",
                   {"--bar=genmon"},
                   true,
                   1,
                   {"<txt>no price</txt><tool>no price: the network is unreachable</tool>"},
                   {"quillbar: no price: the network is unreachable"}}),
    DescribedCaseName{});

// What the one request waits for that never comes.
enum class Stall {
  NameLookup,    // a name server that never answers
  TlsHandshake,  // a server that accepts the connection and says nothing
  HeldAnswer,    // a server that takes the request and never answers it
};

struct StallCase {
  const char* description;
  Stall stall;
};

class OnceStalled : public Once, public ::testing::WithParamInterface<StallCase> {};

// The bound is generous against the time-out, and far below the seconds
// that curl's own time-outs (10 s to connect, 30 s in all) would take.
TEST_P(OnceStalled, GivesUpAtTheTimeOutWithStatusOne) {
  std::unique_ptr<UnansweredNameServer> nameServer;
  std::unique_ptr<StalledListener> listener;
  switch (GetParam().stall) {
    case Stall::NameLookup:
      nameServer = std::make_unique<UnansweredNameServer>();
      break;
    case Stall::TlsHandshake:
      listener = std::make_unique<StalledListener>(443);
      break;
    case Stall::HeldAnswer:
      startFixture("hold");
      break;
  }
  startOnce({});
  ASSERT_TRUE(ended(kOnceTimeout + 3s)) << "quillbar --once did not end";

  EXPECT_EQ(quillbar->exitStatus(), 1);
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
  EXPECT_EQ(complaints(*quillbar), std::vector<std::string>{"quillbar: no price: no answer within 5 s"});
  EXPECT_GE(endedAt - startedAt, kOnceTimeout);
  switch (GetParam().stall) {
    case Stall::NameLookup:
      EXPECT_TRUE(nameServer->hasBeenAsked());
      break;
    case Stall::TlsHandshake:
      EXPECT_TRUE(listener->hasWaitingConnection());
      break;
    case Stall::HeldAnswer:
      EXPECT_EQ(tickerRequestCount(), 1U);
      break;
  }
  EXPECT_THAT(busConnections(), IsEmpty());
  std::printf("ended after %lld ms\n", elapsedMilliseconds());
}

INSTANTIATE_TEST_SUITE_P(RequestStuck, OnceStalled,
                         ::testing::Values(StallCase{"in the name lookup", Stall::NameLookup},
                                           StallCase{"in the TLS handshake", Stall::TlsHandshake},
                                           StallCase{"with the answer held", Stall::HeldAnswer}),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
