#include "app/one_shot_delegate.h"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "data/ticker_bodies.h"
#include "support/case_name.h"
#include "support/memory_platform.h"

namespace quillbar::testing {
namespace {

const std::vector<std::string> kFailureLines{"data pull failed", "nil"};

class OneShotDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the delegate exists, so local times come out alike on every machine; the 1
    // replaces a TZ that is already set.
    setenv("TZ", "UTC", 1);
    delegate = OneShotDelegate::create(memory.platform());
  }

  // Declared before the delegate and so destroyed after it, since the delegate was created from
  // this object's platform.
  MemoryPlatform memory;
  std::shared_ptr<OneShotDelegate> delegate;
};

TEST_F(OneShotDelegateTest, AGoodAnswerShowsThePriceOnANewItemAndTerminates) {
  delegate->applicationDidFinishLaunching();
  ASSERT_EQ(memory.http.pendingCount(), 1U);
  // Nothing to show yet, so nothing the bar could be left with.
  EXPECT_EQ(memory.statusBar.lastItem, nullptr);
  EXPECT_EQ(memory.application.terminateCount, 0);

  memory.http.answerOldest(kGoodBody);
  ASSERT_NE(memory.statusBar.lastItem, nullptr);
  EXPECT_EQ(memory.statusBar.lastItem->text(), "Quillar: $3.42");
  EXPECT_EQ(memory.statusBar.lastItem->menuRows(), kGoodBodyMenuRows);
  EXPECT_EQ(memory.application.terminateCount, 1);
  EXPECT_TRUE(memory.application.failures.empty());
  EXPECT_TRUE(memory.statusBar.failuresShown.empty());
  EXPECT_TRUE(memory.output.lines.empty());

  // The deadline passing afterwards changes nothing.
  memory.timers.advance(OneShotDelegate::kTimeoutSeconds * 2);
  EXPECT_TRUE(memory.application.failures.empty());
  // Still one request after twice the timeout: the deadline starts no second try.
  EXPECT_EQ(memory.http.totalRequests(), 1U);
}

// How the one fetch goes without a price.
enum class Road { Unreachable, Answered, Stalled };

struct NoPriceCase {
  const char* description;
  Road road;
  std::optional<std::string> body;  // for Answered: none is a transport failure
  std::vector<std::string> lines;
  std::string failure;
};

class NoPrice : public OneShotDelegateTest, public ::testing::WithParamInterface<NoPriceCase> {};

// Nothing of the price is shown; "no price" and the reason are, once, to a
// bar that shows failures.
TEST_P(NoPrice, FailsOnceWithTheReasonAndShowsNoPrice) {
  const NoPriceCase& road = GetParam();
  // Set before the launch, because the launch itself consults it.
  memory.reachability.reachable = road.road != Road::Unreachable;
  delegate->applicationDidFinishLaunching();
  switch (road.road) {
    case Road::Unreachable:
      EXPECT_EQ(memory.http.totalRequests(), 0U);
      break;
    case Road::Answered:
      memory.http.answerOldest(road.body);
      break;
    case Road::Stalled:
      // Stops half a second short and then lands on the deadline: with the 5 s that the expected
      // reason names, 4.5 s and then 5 s.
      memory.timers.advance(OneShotDelegate::kTimeoutSeconds - 0.5);
      EXPECT_TRUE(memory.application.failures.empty()) << "failed before the deadline";
      memory.timers.advance(0.5);
      // The answer that comes at last is not shown.
      memory.http.answerOldest(kGoodBody);
      break;
  }
  // Runs on all three roads, so a deadline still armed after an earlier failure would add a second
  // entry and break the comparison with one reason.
  memory.timers.advance(OneShotDelegate::kTimeoutSeconds * 2);
  EXPECT_EQ(memory.application.failures, std::vector<std::string>{road.failure});
  const std::vector<std::pair<std::string, std::string>> shown{{"no price", road.failure}};
  EXPECT_EQ(memory.statusBar.failuresShown, shown);
  EXPECT_EQ(memory.output.lines, road.lines);
  EXPECT_EQ(memory.application.terminateCount, 0);
  EXPECT_EQ(memory.statusBar.lastItem, nullptr);
  // At most one, since the unreachable road makes none and the others make one.
  EXPECT_LE(memory.http.totalRequests(), 1U);
}

// The lines column tells two kinds of bad answer apart: HTML is not JSON and writes both failure
// lines, while "[]" and the error object are JSON of the wrong shape and write nothing.
INSTANTIATE_TEST_SUITE_P(
    Roads, NoPrice,
    ::testing::Values(
        NoPriceCase{"unreachable", Road::Unreachable, {}, {}, "no price: the network is unreachable"},
        NoPriceCase{"an HTML page", Road::Answered, kHtmlBody, kFailureLines, "no price: the fetch failed"},
        NoPriceCase{"a transport failure", Road::Answered, std::nullopt, kFailureLines, "no price: the fetch failed"},
        NoPriceCase{"an error object",
                    Road::Answered,
                    R"({"error":"id not found"})",
                    {},
                    "no price: the answer holds no ticker"},
        NoPriceCase{"an empty array", Road::Answered, "[]", {}, "no price: the answer holds no ticker"},
        NoPriceCase{"no answer in time", Road::Stalled, {}, {}, "no price: no answer within 5 s"}),
    DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
