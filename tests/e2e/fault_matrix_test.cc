/*
 * Starts quillbar against a service that misbehaves in a named way, or against none, and checks
 * what reaches standard output, the label and the menu. One table sorts the scenarios by outcome,
 * and a second one looks at single menu rows whose figures cannot be read. The remaining tests
 * cover overlong and hostile texts, a body that trickles in and a watcher that keeps vanishing.
 * They poll until a label, a line or a request shows that an answer has been dealt with, and only
 * then read the rest.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

// What an answer leads to. Silent differs from FailureLines only in what is printed: in both cases
// the label goes on waiting.
enum class Outcome {
  FailureLines,  // "data pull failed" and "nil", nothing shown
  Silent,        // no output, nothing shown
  Shown,         // the label as given
};

struct FaultCase {
  const char* scenario;
  Outcome outcome;
  // Left empty for the other outcomes, whose branches do not read it.
  std::string label;  // for Outcome::Shown
};

// For GoogleTest's messages: the scenario names the case.
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.scenario; }

class FaultMatrix : public EndToEndFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultMatrix, GivesWhatTheAnswerCallsForAndNothingElse) {
  startWith(GetParam().scenario);
  switch (GetParam().outcome) {
    case Outcome::FailureLines:
      // At least two, not exactly two: a retry may add its own pair before the poll looks, so only
      // the first two lines are compared.
      ASSERT_TRUE(pollWithMainLoop([&] { return quillbar->outputTexts().size() >= 2; }, 10s));
      EXPECT_EQ(firstLines(quillbar->outputTexts(), 2), kFailureLines);
      EXPECT_EQ(panel->label(), "Fetching price...");
      break;
    case Outcome::Silent:
      // Silence gives nothing to wait for, so the second request serves as the sign that quillbar
      // has moved past the first answer.
      ASSERT_TRUE(requestsReach(2, 6s));
      EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
      EXPECT_EQ(panel->label(), "Fetching price...");
      EXPECT_EQ(panel->dumpedMenuRows(), kFirstMenu);
      break;
    case Outcome::Shown:
      EXPECT_TRUE(labelBecomes(GetParam().label)) << panel->label().value_or("(no label)");
      EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
      break;
  }
  // The status stays empty while the process runs, so this holds every fault to leaving quillbar
  // alive.
  EXPECT_FALSE(quillbar->exitStatus().has_value()) << "quillbar ended";
}

// Neighbouring cases mark the limits: five redirects are followed and a sixth is a failure, a
// redirect to https is followed and one to http is not. A good body is shown even with status 500.
INSTANTIATE_TEST_SUITE_P(
    Answers, FaultMatrix,
    ::testing::Values(
        FaultCase{"html-error", Outcome::FailureLines, {}}, FaultCase{"truncated-json", Outcome::FailureLines, {}},
        FaultCase{"invalid-utf8", Outcome::FailureLines, {}}, FaultCase{"huge-body", Outcome::FailureLines, {}},
        FaultCase{"huge-body-chunked", Outcome::FailureLines, {}}, FaultCase{"gzip-huge", Outcome::FailureLines, {}},
        FaultCase{"reset-mid-body", Outcome::FailureLines, {}},
        FaultCase{"redirect-to-http", Outcome::FailureLines, {}},
        FaultCase{"redirect-chain-6", Outcome::FailureLines, {}}, FaultCase{"json-object", Outcome::Silent, {}},
        FaultCase{"empty-array", Outcome::Silent, {}}, FaultCase{"deep-nesting", Outcome::Silent, {}},
        FaultCase{"http-500-good", Outcome::Shown, "Quillar: $3.42"},
        FaultCase{"gzip-good", Outcome::Shown, "Quillar: $3.42"},
        FaultCase{"redirect-to-https", Outcome::Shown, "Quillar: $3.42"},
        FaultCase{"redirect-chain-5", Outcome::Shown, "Quillar: $3.42"},
        FaultCase{"odd-name", Outcome::Shown, "\u2068Quil_lar \u05e9\u05dc\u05d5\u05dd \U0001F680\u2069: $3.42"}),
    [](const auto& info) {
      std::string name = info.param.scenario;
      // GoogleTest takes no dashes in a test name, so "html-error" becomes "htmlerror". Scenarios
      // that differ only in dashes would clash.
      std::erase(name, '-');
      return name;
    });

// Figures the service sent in a form no figure can be read from, or did not
// send at all: "???" in their place, never a made-up zero or date.
struct UnreadableFiguresCase {
  const char* description;
  const char* scenario;
  std::string label;
  std::string marketCap, rank, updated;  // menu rows 7, 8 and 10
};

class UnreadableFigures : public EndToEndFixture, public ::testing::WithParamInterface<UnreadableFiguresCase> {};

TEST_P(UnreadableFigures, ShowNoFigure) {
  startWith(GetParam().scenario);
  // Comes before the menu is read, which happens just once: by then the record has replaced the
  // waiting state.
  ASSERT_TRUE(labelBecomes(GetParam().label));
  auto rows = panel->dumpedMenuRows();
  // Guards the indexes below, which count from zero: menu rows 7, 8 and 10 are rows[6], rows[7]
  // and rows[9].
  ASSERT_EQ(rows.size(), 14U);
  EXPECT_EQ(rows[6], GetParam().marketCap);
  EXPECT_EQ(rows[7], GetParam().rank);
  EXPECT_EQ(rows[9], GetParam().updated);
}

// Each figure fails by itself: a missing market cap leaves rank 7 in place, and an unreadable rank
// leaves the price.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnreadableFigures,
    ::testing::Values(UnreadableFiguresCase{"numbers and null where texts belong", "rank-number-cap-null",
                                            "Quillar: $3.42", "Market Cap: ???", "Rank: ???",
                                            "Updated: 1/01/2018 00:00 AM"},
                      UnreadableFiguresCase{"figures not sent", "figures-missing", "Quillar: ???", "Market Cap: ???",
                                            "Rank: 7", "Updated: ???"},
                      UnreadableFiguresCase{"NaN, an overflow and infinity", "non-finite", "Quillar: ???",
                                            "Market Cap: ???", "Rank: 7", "Updated: ???"}),
    DescribedCaseName{});

// The label keeps 16 times the 8 characters of "Quillar ", then an ellipsis, all inside the
// isolating marks. The menu and the click on Quit then have to work over the same bus.
TEST_F(EndToEndFixture, AHalfMillionCharacterNameIsCutAtTheBoundAndTheBusStaysUsable) {
  startWith("huge-name");
  std::string quillars;
  for (int count = 0; count < 16; ++count) quillars += "Quillar ";  // 128 characters
  ASSERT_TRUE(labelBecomes("\u2068" + quillars + "\u2026\u2069: $3.42", 10s)) << panel->label().value_or("(none)");
  EXPECT_EQ(panel->dumpedMenuRows().size(), 14U);
  ASSERT_TRUE(panel->click("Quit"));
  ASSERT_TRUE(quillbar->waitForExit(5s));
  EXPECT_EQ(quillbar->exitStatus(), 0);
}

// Read off the bus as a panel reads them: the name and the figures show as
// sent where they can, but nothing in them breaks a line, reorders the
// price or acts as markup on a host that reads the tooltip as markup.
TEST_F(EndToEndFixture, HostileTextsCannotBreakOrRearrangeTheLabelTitleTooltipOrRows) {
  startWith("hostile-texts");
  // U+FFFD, the replacement character, expected wherever a character of the received text must not
  // be shown.
  const std::string r = "\uFFFD";
  // The right-to-left override U+202E stays in the name. The marks U+2068 and U+2069 around it
  // keep its effect from reaching the price.
  const std::string name = "Quil\u202elar" + r + r + r + "[31m" + r + r + r + " & <b>";
  const std::string label = "\u2068" + name + "\u2069: $3.42";
  ASSERT_TRUE(labelBecomes(label)) << panel->label().value_or("(none)");
  EXPECT_EQ(panel->stringProperty("Title"), label);
  // Only the tooltip is escaped, and only "&" and "<" are: ">" stays as it is. The Title above
  // carries the plain text.
  EXPECT_EQ(panel->toolTipTitle(),
            "\u2068Quil\u202elar" + r + r + r + "[31m" + r + r + r + " &amp; &lt;b>\u2069: $3.42");
  std::vector<PanelClient::Row> rows = panel->rows();
  ASSERT_EQ(rows.size(), 14U);
  // The isolate closes before the percent sign, so the override inside the figure cannot move it.
  EXPECT_EQ(rows[2].label, "1h: \u2068-0.52\u202e\u2069%");
  EXPECT_EQ(rows[6].label, "Market Cap: ???");
  EXPECT_EQ(rows[7].label, "Rank: \u20687" + r + "\u2069");
  EXPECT_EQ(rows[0].label, "0.00008123 BTC");
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
}

// Four lines are two failures, so the retry is seen to fail and report like the first attempt.
TEST_F(EndToEndFixture, NoServiceListeningIsATransportFailure) {
  startWithoutFixture();
  ASSERT_TRUE(pollWithMainLoop([&] { return quillbar->outputTexts().size() >= 4; }, 6s));
  EXPECT_EQ(firstLines(quillbar->outputTexts(), 4),
            (std::vector<std::string>{"data pull failed", "nil", "data pull failed", "nil"}));
}

// The answer ends at the 30 s total time-out; the item answers all along.
TEST_F(EndToEndFixture, ATricklingBodyEndsAtTheTotalTimeoutWhileTheItemKeepsAnswering) {
  startWith("trickle");
  ASSERT_TRUE(requestsReach(1, 5s));
  int answered = 0;
  // The 45 s limit lies well past the time-out, so a poll that succeeds has ended on the printed
  // lines.
  bool failed = pollWithMainLoop(
      [&] {
        // Adds one for each look at which the label arrives within 200 ms; a late or different
        // answer adds nothing.
        answered += panel->label(200ms) == "Fetching price...";
        return quillbar->outputTexts().size() >= 2;
      },
      45s, 500ms);
  ASSERT_TRUE(failed);
  EXPECT_EQ(firstLines(quillbar->outputTexts(), 2), kFailureLines);
  // Thirty seconds of looks half a second apart make about 60, so 40 leaves room for slow rounds.
  EXPECT_GE(answered, 40);  // every half second for about 30 s
}

TEST_F(EndToEndFixture, AWatcherThatVanishesAndReturnsAHundredTimesGetsTheItemEveryTime) {
  ASSERT_TRUE(bus->startWatcher());
  startWith("good");
  for (int round = 0; round < 100; ++round) {
    bus->stopWatcher();
    ASSERT_TRUE(bus->startWatcher()) << "round " << round;
    // Waiting here keeps the rounds apart: the next stop comes only once this watcher has the
    // item, and has it just once.
    ASSERT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s)) << "round " << round;
  }
  EXPECT_FALSE(quillbar->exitStatus().has_value());
}

}  // namespace
}  // namespace quillbar::testing
