/*
 * Drives the app delegate through whole sessions against in-memory doubles: the HTTP client holds
 * requests until a test answers them, and time moves only when a test advances the timers, so
 * ticks and answers interleave exactly as written. Two timers matter. A 2 s retry asks for a price
 * while the status item still shows its waiting text and the network is reachable, and a 300 s
 * timer goes on fetching after that. The first usable answer ends the waiting, so the expected
 * request counts depend on when a test gives it.
 */
#include "data/ticker_bodies.h"
#include "support/delegate_fixture.h"
#include "ticker/build_config.h"

namespace quillbar::testing {
namespace {

using AppDelegateTest = DelegateFixture;

// Sees only requests still unanswered, because an answered one leaves the pending list. The exact
// comparison of doubles suits whole seconds such as 300.0.
std::size_t requestsMadeAt(const HeldHttpClient& http, double instant) {
  std::size_t count = 0;
  for (std::size_t index = 0; index < http.pendingCount(); ++index) count += http.pending(index).requestedAt == instant;
  return count;
}

// What one failed fetch prints. Two failures in a row therefore leave four lines.
const std::vector<std::string> kFailureLines{"data pull failed", "nil"};

TEST_F(AppDelegateTest, LaunchShowsTheWaitingItemAndRequestsOnceBeforeAnyTimer) {
  launch();
  EXPECT_EQ(item().text(), "Fetching price...");
  EXPECT_EQ(rows(), kFirstMenuRows);
  ASSERT_EQ(memory.http.pendingCount(), 1U);
  // The request carries the number of timers that existed when it was made: zero here, against two
  // after launch, shows that the fetch comes first.
  EXPECT_EQ(memory.http.pending(0).timersScheduled, 0U);
  EXPECT_EQ(memory.http.pending(0).url, "https://" + std::string(build_config::kApiHost) + "/v1/ticker/quillar/");
  EXPECT_EQ(memory.timers.count(), 2U);
  EXPECT_TRUE(memory.output.lines.empty());
}

TEST_F(AppDelegateTest, UnreachableAtLaunchStaysSilentUntilTheFirstTickAfterTheNetworkReturns) {
  memory.reachability.reachable = false;
  launch();
  // The retry ticks at 2, 4, 6, 8 and 10 s all find the network down and request nothing.
  memory.timers.advance(10);
  EXPECT_EQ(memory.http.totalRequests(), 0U);
  EXPECT_TRUE(memory.output.lines.empty());
  EXPECT_EQ(item().text(), "Fetching price...");

  memory.reachability.reachable = true;
  // At 11.5 s the network is back but no tick has come, so its return alone triggers no fetch. The
  // tick at 12 s does.
  memory.timers.advance(1.5);
  EXPECT_EQ(memory.http.totalRequests(), 0U);
  memory.timers.advance(0.5);
  ASSERT_EQ(memory.http.totalRequests(), 1U);
  EXPECT_EQ(memory.http.pending(0).requestedAt, 12.0);
}

TEST_F(AppDelegateTest, AFailedFetchWhileWaitingPrintsTwoLinesAndTheNextTickAsksAgain) {
  launch();
  memory.http.answerOldest(kHtmlBody);
  EXPECT_EQ(memory.output.lines, kFailureLines);
  EXPECT_EQ(item().text(), "Fetching price...");
  EXPECT_EQ(rows(), kFirstMenuRows);

  memory.timers.advance(2);
  ASSERT_EQ(memory.http.pendingCount(), 1U);
  memory.http.answerOldest(std::nullopt);  // a transport failure
  EXPECT_EQ(memory.output.lines.size(), 4U);
  memory.timers.advance(2);
  // One request at launch, one at 2 s and one at 4 s: a failure neither stops the retries nor adds
  // an extra one.
  EXPECT_EQ(memory.http.totalRequests(), 3U);
}

TEST_F(AppDelegateTest, AfterTheFirstPriceTheRetryStillAsksReachabilityButOnlyTheLongTimerFetches) {
  launch();
  memory.timers.advance(4);  // two retries
  // Three requests are pending by now, from 0, 2 and 4 s. Only the oldest is answered, which is
  // why the last check looks at the end of the list and not at index 0.
  memory.http.answerOldest(kGoodBody);
  ASSERT_EQ(item().text(), "Quillar: $3.42");
  const std::size_t requestsBefore = memory.http.totalRequests();
  const int queriesBefore = memory.reachability.queryCount;

  memory.timers.advance(295.9);  // to just before the 300 s tick counted from launch
  EXPECT_EQ(memory.http.totalRequests(), requestsBefore);
  // From 4 s to 299.9 s the retry ticks at 6, 8, ... 298: (298 - 6) / 2 + 1 = 147.
  EXPECT_EQ(memory.reachability.queryCount - queriesBefore, 147);  // one per 2 s tick

  memory.timers.advance(0.1);
  EXPECT_EQ(memory.http.totalRequests(), requestsBefore + 1);
  EXPECT_EQ(memory.http.pending(memory.http.pendingCount() - 1).requestedAt, 300.0);
}

TEST_F(AppDelegateTest, WhileWaitingBothTimersRequestInTheSameSecond) {
  launch();
  memory.timers.advance(300);
  EXPECT_EQ(requestsMadeAt(memory.http, 300.0), 2U);
  // One request at launch, 150 retry ticks from 2 to 300 s, and one from the long timer.
  EXPECT_EQ(memory.http.totalRequests(), 1U + 150U + 1U);
}

TEST_F(AppDelegateTest, OverlappingAnswersEachApplyInTheOrderTheyArrive) {
  launch();
  memory.timers.advance(2);
  ASSERT_EQ(memory.http.pendingCount(), 2U);

  // Index 1 is the request made at 2 s and index 0 the one from launch. Answers are not sorted by
  // request time, so the launch answer, arriving last, replaces the newer price.
  memory.http.answer(1, kLaterBody);  // the second request answers first
  EXPECT_EQ(item().text(), "Quillar: $4.56");
  memory.http.answer(0, kGoodBody);
  EXPECT_EQ(item().text(), "Quillar: $3.42");
  EXPECT_EQ(rows().at(7), "Rank: 7");
}

TEST_F(AppDelegateTest, WithoutAStatusItemOnlyTheLongTimerFetchesAndTheEntriesStillUpdate) {
  memory.statusBar.panelAvailable = false;
  launch();
  // Without a status item neither the launch nor the 149 retry ticks up to 298 s may request
  // anything.
  memory.timers.advance(299);
  EXPECT_EQ(memory.http.totalRequests(), 0U);
  memory.timers.advance(1);
  ASSERT_EQ(memory.http.totalRequests(), 1U);

  memory.http.answerOldest(kGoodBody);
  ASSERT_TRUE(delegate->btc);
  EXPECT_EQ(delegate->btc->title(), "0.00008123 BTC");
  EXPECT_EQ(delegate->rank->title(), "Rank: 7");
}

TEST_F(AppDelegateTest, QuitTerminatesAndTheAuthorLineDoesNothing) {
  launch();
  item().choose("Developer: Brannoch");
  EXPECT_EQ(memory.application.terminateCount, 0);
  item().choose("Quit");
  EXPECT_EQ(memory.application.terminateCount, 1);

  // The first price changes the menu's rows, so Quit is chosen again to show that it still works
  // afterwards. The application double only counts terminations, which lets the test go on past
  // the first.
  memory.http.answerOldest(kGoodBody);
  item().choose("Rank: 7");
  EXPECT_EQ(memory.application.terminateCount, 1);
  item().choose("Quit");
  EXPECT_EQ(memory.application.terminateCount, 2);
}

struct DroppedAnswer {
  const char* description;
  std::string body;
};

// Bodies that are valid JSON but not an array of objects. Unlike the HTML body or a transport
// failure they print nothing, and one wrong element is enough to drop the whole array.
class AnswersDroppedSilently : public DelegateFixture, public ::testing::WithParamInterface<DroppedAnswer> {};

TEST_P(AnswersDroppedSilently, WhileWaitingAndWhileShowing) {
  launch();
  memory.http.answerOldest(GetParam().body);
  EXPECT_TRUE(memory.output.lines.empty());
  EXPECT_EQ(item().text(), "Fetching price...");
  EXPECT_EQ(rows(), kFirstMenuRows);

  memory.timers.advance(2);
  memory.http.answerOldest(kGoodBody);
  const auto menuShown = item().menu();
  const auto rowsShown = rows();
  // Moves from 2 s to 302 s. The price is already shown, so the only new request is the long
  // timer's at 300 s, and that is the one answered next.
  memory.timers.advance(300);
  memory.http.answerOldest(GetParam().body);
  EXPECT_TRUE(memory.output.lines.empty());
  EXPECT_EQ(item().text(), "Quillar: $3.42");
  EXPECT_EQ(item().menu(), menuShown);
  EXPECT_EQ(rows(), rowsShown);
}

// The tests are named by index because the descriptions contain spaces, which gtest does not
// accept in test names.
INSTANTIATE_TEST_SUITE_P(WrongShapes, AnswersDroppedSilently,
                         ::testing::Values(DroppedAnswer{"an error object", R"({"error":"id not found"})"},
                                           DroppedAnswer{"an object and a string", R"([{"name":"Quillar"},"x"])"},
                                           DroppedAnswer{"an empty array", "[]"}, DroppedAnswer{"a bare number", "42"},
                                           DroppedAnswer{"a bare string", R"("Quillar")"},
                                           DroppedAnswer{"null", "null"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(AppDelegateTest, OnlyTheFirstObjectOfTheArrayIsShown) {
  launchAndAnswer(R"([{"name":"First","price_usd":"1"},{"name":"Second","price_usd":"2"}])");
  EXPECT_EQ(item().text(), "First: $1.00");
}

TEST_F(AppDelegateTest, APendingRequestKeepsTheDelegateUntilItsAnswerHasRun) {
  launch();
  std::weak_ptr<AppDelegate> watched = delegate;
  // Drops the fixture's own reference, leaving the pending request as the owner. That the pointer
  // has expired after the answer shows that nothing else, the timers included, holds a strong
  // reference.
  delegate.reset();
  EXPECT_FALSE(watched.expired());
  memory.http.answerOldest(kGoodBody);
  EXPECT_EQ(item().text(), "Quillar: $3.42");
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace quillbar::testing
