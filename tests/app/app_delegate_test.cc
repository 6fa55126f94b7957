/*
 * Drives the delegate through in-memory services and a clock moved by hand, so the expected times
 * are exact seconds since launch. They rest on two timers: a retry tick every 2 s and a regular
 * fetch every 300 s. A request stays pending until the test answers it, so the order of answering
 * and advancing decides what the next tick may do. Results are read from the status item, the
 * output lines and the counts of requests and terminations.
 */
#include "app/app_delegate.h"

#include "data/ticker_bodies.h"
#include "support/delegate_fixture.h"

namespace quillbar::testing {
namespace {

using AppDelegateTest = DelegateFixture;

const std::vector<std::string> kFirstMenuRows{"Developer: Brannoch", "---", "Quit"};
const std::vector<std::string> kFailureLines{"data pull failed", "nil"};

// When each request left, in seconds since launch.
std::vector<double> requestTimes(const HeldHttpClient& http) {
  // Covers pending requests alone: once the launch request is answered, a list of just 300.0 means
  // that one new request left, at 300 s.
  std::vector<double> times;
  for (std::size_t index = 0; index < http.pendingCount(); ++index) times.push_back(http.pending(index).requestedAt);
  return times;
}

// Advances the clock a tick at a time, failing every request as it leaves,
// as an unreachable service would at once.
void advanceFailingEveryRequest(MemoryPlatform& memory, double seconds, double tick = 1) {
  // Small steps matter: a request left pending within a step would block the later ticks of that
  // same step. The time must be a multiple of the tick, since 5 s in steps of 2 would advance 6.
  for (double passed = 0; passed < seconds; passed += tick) {
    memory.timers.advance(tick);
    while (memory.http.pendingCount() > 0) memory.http.answerOldest(std::nullopt);
  }
}

TEST_F(AppDelegateTest, LaunchShowsTheWaitingItemAndRequestsOnceBeforeAnyTimer) {
  launch();
  EXPECT_EQ(item().text(), "Fetching price...");
  EXPECT_EQ(rows(), kFirstMenuRows);
  ASSERT_EQ(memory.http.pendingCount(), 1U);
  // The count was taken as the request left, so zero shows that launch fetches first and schedules
  // its two timers afterwards.
  EXPECT_EQ(memory.http.pending(0).timersScheduled, 0U);
  EXPECT_EQ(memory.timers.count(), 2U);
  EXPECT_TRUE(memory.output.lines.empty());
}

TEST_F(AppDelegateTest, UnreachableAtLaunchStaysSilentUntilTheFirstTickAfterTheNetworkReturns) {
  memory.reachability.reachable = false;
  launch();
  memory.timers.advance(10);
  EXPECT_EQ(memory.http.totalRequests(), 0U);
  EXPECT_TRUE(memory.output.lines.empty());
  EXPECT_EQ(item().text(), "Fetching price...");

  memory.reachability.reachable = true;
  // The clock goes from 10 to 11.5, between the ticks at 10 and 12: the return of the network
  // alone starts nothing.
  memory.timers.advance(1.5);
  EXPECT_EQ(memory.http.totalRequests(), 0U);
  memory.timers.advance(0.5);
  EXPECT_EQ(requestTimes(memory.http), std::vector<double>{12.0});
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
  // Two lines for the HTML page and two more for the transport failure: both kinds of miss print
  // the same pair.
  EXPECT_EQ(memory.output.lines.size(), 4U);
  memory.timers.advance(2);
  EXPECT_EQ(memory.http.totalRequests(), 3U);
}

TEST_F(AppDelegateTest, WhileARequestIsPendingNeitherTimerRequestsAgain) {
  launch();
  memory.timers.advance(300);  // 150 retry ticks and the regular fetch
  EXPECT_EQ(memory.http.totalRequests(), 1U);

  memory.http.answerOldest(std::nullopt);  // the stalled request fails at last
  memory.timers.advance(2);
  // The failure at 300 s frees the way but starts no request itself; the retry tick at 302 does.
  EXPECT_EQ(requestTimes(memory.http), std::vector<double>{302.0});
}

TEST_F(AppDelegateTest, AfterTheFirstPriceTheRetryStillAsksReachabilityButOnlyTheLongTimerFetches) {
  launch();
  memory.timers.advance(4);
  memory.http.answerOldest(kGoodBody);
  ASSERT_EQ(item().text(), "Quillar: $3.42");
  const int queriesBefore = memory.reachability.queryCount;

  // From 4 s to 299.9 s the retry ticks fall at 6, 8 and so on up to 298, which makes 147.
  memory.timers.advance(295.9);  // to just before the 300 s tick counted from launch
  EXPECT_EQ(memory.http.totalRequests(), 1U);
  EXPECT_EQ(memory.reachability.queryCount - queriesBefore, 147);  // one per 2 s tick

  memory.timers.advance(0.1);
  EXPECT_EQ(requestTimes(memory.http), std::vector<double>{300.0});
}

TEST_F(AppDelegateTest, ARegularFetchSkippedAsUnreachableRunsAtTheFirstRetryTickThatFindsTheNetwork) {
  launchAndAnswer(kGoodBody);
  memory.timers.advance(299);
  memory.reachability.reachable = false;
  memory.timers.advance(4);  // the regular fetch at 300 finds no network; so do the ticks at 300 and 302
  EXPECT_EQ(memory.http.totalRequests(), 1U);

  memory.reachability.reachable = true;
  // From 303 to 304, the first retry tick with the network back. It fetches although a price is
  // showing, because the regular fetch at 300 was skipped.
  memory.timers.advance(1);
  EXPECT_EQ(requestTimes(memory.http), std::vector<double>{304.0});
  memory.http.answerOldest(kLaterBody);
  EXPECT_EQ(item().text(), "Quillar: $4.56");

  // The clock stands at 599. The late fetch at 304 has not moved the regular schedule, which goes
  // on at 600 rather than 604.
  memory.timers.advance(295);  // no fetch is owed any more until the next regular one
  EXPECT_EQ(memory.http.totalRequests(), 2U);
  memory.timers.advance(1);
  EXPECT_EQ(requestTimes(memory.http), std::vector<double>{600.0});
}

TEST_F(AppDelegateTest, AFailedRegularFetchWhileShowingWaitsForTheNextRegularOne) {
  launchAndAnswer(kGoodBody);
  // The request at 300 fails at once, and its two lines are the only output of the whole run.
  advanceFailingEveryRequest(memory, 300);
  EXPECT_EQ(memory.output.lines, kFailureLines);
  EXPECT_EQ(item().text(), "Quillar: $3.42");
  // Up to 599 s the retry ticks leave the failed fetch alone, unlike a skipped one: the total
  // stays at the launch request and the one at 300.
  advanceFailingEveryRequest(memory, 299);
  EXPECT_EQ(memory.http.totalRequests(), 2U);
}

TEST_F(AppDelegateTest, FastFailuresWhileWaitingAreRetriedEveryTwoSeconds) {
  launch();
  memory.http.answerOldest(kHtmlBody);
  advanceFailingEveryRequest(memory, 10, 2);
  EXPECT_EQ(memory.http.totalRequests(), 6U);  // at launch, then at 2, 4, 6, 8 and 10
}

TEST_F(AppDelegateTest, WithoutAStatusItemOnlyTheLongTimerFetchesAndTheEntriesStillUpdate) {
  memory.statusBar.panelAvailable = false;
  launch();
  // Without an item there is neither a launch request nor a retry, so the first request has to
  // wait for 300 s.
  memory.timers.advance(299);
  EXPECT_EQ(memory.http.totalRequests(), 0U);
  memory.timers.advance(1);
  ASSERT_EQ(memory.http.totalRequests(), 1U);

  memory.http.answerOldest(kGoodBody);
  EXPECT_EQ(delegate->display().detailEntries().btc->title(), "0.00008123 BTC");
  EXPECT_EQ(delegate->display().detailEntries().rank->title(), "Rank: 7");
}

TEST_F(AppDelegateTest, QuitTerminatesAndTheAuthorLineDoesNothing) {
  launch();
  item().choose("Developer: Brannoch");
  EXPECT_EQ(memory.application.terminateCount, 0);
  item().choose("Quit");
  EXPECT_EQ(memory.application.terminateCount, 1);

  // The answer brings new rows into the menu; the detail row must not terminate, and Quit must
  // still work among them.
  memory.http.answerOldest(kGoodBody);
  item().choose("Rank: 7");
  EXPECT_EQ(memory.application.terminateCount, 1);
  item().choose("Quit");
  EXPECT_EQ(memory.application.terminateCount, 2);
}

TEST_F(AppDelegateTest, APendingRequestKeepsTheDelegateUntilItsAnswerHasRun) {
  launch();
  std::weak_ptr<AppDelegate> watched = delegate;
  delegate.reset();
  // The test has let its pointer go, so what keeps the delegate alive is the pending request with
  // its handlers.
  EXPECT_FALSE(watched.expired());
  memory.http.answerOldest(kGoodBody);
  EXPECT_EQ(item().text(), "Quillar: $3.42");
  EXPECT_TRUE(watched.expired());
}

TEST_F(AppDelegateTest, TheMenuAndTheTimersDoNotKeepTheDelegate) {
  launchAndAnswer(kGoodBody);
  std::weak_ptr<AppDelegate> watched = delegate;
  delegate.reset();
  EXPECT_TRUE(watched.expired());
  item().choose("Quit");  // the menu outlives the delegate here; choosing does nothing
  // Long enough for both timers to come due, the regular one twice. The count of 1 below is the
  // launch request, so neither acts for a delegate that is gone.
  memory.timers.advance(600);
  EXPECT_EQ(memory.application.terminateCount, 0);
  EXPECT_EQ(memory.http.totalRequests(), 1U);
}

}  // namespace
}  // namespace quillbar::testing
