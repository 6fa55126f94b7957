/*
 * Checks one price request from start to answer on an in-memory platform. fetch() starts it and
 * says whether it was requested, is still pending or cannot be made; the test then answers by hand
 * through memory.http. A usable answer reaches the record handler, any other answer in these tests
 * the miss handler. Only a missing or unparsable answer also writes the two failure lines.
 */
#include "ticker/ticker_fetch.h"

#include <gtest/gtest.h>

#include "data/ticker_bodies.h"
#include "support/case_name.h"
#include "support/memory_platform.h"
#include "ticker/build_config.h"

namespace quillbar::testing {
namespace {

const std::vector<std::string> kFailureLines{"data pull failed", "nil"};

// A fetch on the in-memory network, and every record it hands on.
class TickerFetchTest : public ::testing::Test {
 protected:
  // Both handlers append, so a test that fetches several times sees the results of all its answers
  // in order.
  TickerFetch::Start fetch() {
    return tickerFetch.fetchPrice([this](const TickerRecord& record) { records.push_back(record); },
                                  [this](TickerFetch::Miss miss) { misses.push_back(miss); });
  }

  // Declared before tickerFetch, which is built from its parts: members are initialised in order
  // of declaration and destroyed in reverse.
  MemoryPlatform memory;
  TickerFetch tickerFetch{memory.reachability, memory.http, memory.output};
  std::vector<TickerRecord> records;
  std::vector<TickerFetch::Miss> misses;
};

TEST_F(TickerFetchTest, RequestsTheTickerOfTheCoinAndHandsOnItsRecord) {
  EXPECT_EQ(fetch(), TickerFetch::Start::Requested);
  ASSERT_EQ(memory.http.pendingCount(), 1U);
  EXPECT_EQ(memory.http.pending(0).url, "https://" + std::string(build_config::kApiHost) + "/v1/ticker/quillar/");
  memory.http.answerOldest(kGoodBody);
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(fieldText(records[0], "name"), "Quillar");
  EXPECT_TRUE(memory.output.lines.empty());
  EXPECT_TRUE(misses.empty());
}

TEST_F(TickerFetchTest, UnreachableRequestsAndWritesNothing) {
  memory.reachability.reachable = false;
  EXPECT_EQ(fetch(), TickerFetch::Start::Unreachable);
  EXPECT_EQ(memory.http.totalRequests(), 0U);
  EXPECT_TRUE(memory.output.lines.empty());
}

TEST_F(TickerFetchTest, AskingAgainWhileTheRequestIsPendingRequestsNothingUntilItIsAnswered) {
  fetch();
  EXPECT_EQ(fetch(), TickerFetch::Start::StillPending);
  EXPECT_EQ(memory.http.totalRequests(), 1U);
  // A failed answer ends the pending state just as a good one does. The refused second call adds
  // no request, which makes three in total at the end.
  memory.http.answerOldest(std::nullopt);
  EXPECT_EQ(fetch(), TickerFetch::Start::Requested);
  memory.http.answerOldest(kGoodBody);
  EXPECT_EQ(fetch(), TickerFetch::Start::Requested);
  EXPECT_EQ(memory.http.totalRequests(), 3U);
}

TEST_F(TickerFetchTest, AnAnswerWithoutJsonWritesTheTwoLinesAndHandsOnNothing) {
  fetch();
  memory.http.answerOldest(kHtmlBody);
  fetch();
  memory.http.answerOldest(std::nullopt);  // a transport failure
  EXPECT_EQ(memory.output.lines,
            (std::vector<std::string>{kFailureLines[0], kFailureLines[1], kFailureLines[0], kFailureLines[1]}));
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(misses, (std::vector{TickerFetch::Miss::NoJson, TickerFetch::Miss::NoJson}));
}

TEST_F(TickerFetchTest, OnlyTheFirstObjectOfTheArrayIsHandedOn) {
  fetch();
  memory.http.answerOldest(R"([{"name":"First"},{"name":"Second"}])");
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(fieldText(records[0], "name"), "First");
}

TEST_F(TickerFetchTest, APendingRequestHoldsTheHandlerUntilItsAnswerHasRun) {
  auto owner = std::make_shared<int>(0);
  std::weak_ptr<int> watched = owner;
  // Moving owner into the handler leaves the handler as the only holder, so watched expires
  // exactly when the fetch lets go of it. The miss handler is left out here.
  tickerFetch.fetchPrice([held = std::move(owner)](const TickerRecord&) { ++*held; });
  EXPECT_FALSE(watched.expired());
  memory.http.answerOldest(kGoodBody);
  EXPECT_TRUE(watched.expired());
}

struct DroppedAnswer {
  const char* description;
  std::string body;
};

// The parameter comes from WithParamInterface because TickerFetchTest already derives from Test;
// TestWithParam would bring in a second Test base.
class AnswersDroppedSilently : public TickerFetchTest, public ::testing::WithParamInterface<DroppedAnswer> {};

TEST_P(AnswersDroppedSilently, HandOnNothingAndWriteNothingButTellTheMiss) {
  fetch();
  memory.http.answerOldest(GetParam().body);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(memory.output.lines.empty());
  EXPECT_EQ(misses, std::vector{TickerFetch::Miss::WrongShape});
  // A dropped answer must also free the fetch for the next request.
  EXPECT_EQ(fetch(), TickerFetch::Start::Requested);
}

// All of these are valid JSON, which is why they count as WrongShape and not NoJson. The array of
// an object and a string is refused although its first element would do: every element has to be
// an object, and there must be at least one.
INSTANTIATE_TEST_SUITE_P(WrongShapes, AnswersDroppedSilently,
                         ::testing::Values(DroppedAnswer{"an error object", R"({"error":"id not found"})"},
                                           DroppedAnswer{"an object and a string", R"([{"name":"Quillar"},"x"])"},
                                           DroppedAnswer{"an empty array", "[]"}, DroppedAnswer{"a bare number", "42"},
                                           DroppedAnswer{"a bare string", R"("Quillar")"},
                                           DroppedAnswer{"null", "null"}),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
