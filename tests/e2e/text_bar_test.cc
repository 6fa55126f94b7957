#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "e2e/support/new_bus_connections.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

const std::string kWaybarWaiting = R"({"text":"Fetching price...","tooltip":"","class":"waiting"})";
const std::string kWaybarShowing =
    R"({"text":"Quillar: $3.42","tooltip":"0.00008123 BTC\n\n1h: -0.52%\n24h: 2.17%\n7d: -11.03%\n\n)"
    R"(Market Cap: $1,234,567,890.00\nRank: 7\n\nUpdated: 1/01/2018 00:00 AM","class":"showing"})";
// The fixture's name of polybar tags as sent, and with each tag's "%{"
// split by a word joiner.
const std::string kTagNameLine = "%{A1:touch clicked:}Quil%{F#f00}lar%{A}: $3.42";
const std::string kInertTagNameLine = "%\u2060{A1:touch clicked:}Quil%\u2060{F#f00}lar%\u2060{A}: $3.42";

// How far the ticker answers take the bar.
enum class Road {
  Typical,     // held at first, then the good answer
  NoJson,      // an HTML error page, twice
  WrongShape,  // a JSON object, twice
  TagName,     // the good answer, the coin named with polybar's tags
};

struct BarCase {
  const char* description;
  const char* option;
  Road road;
  std::vector<std::string> output;
  std::vector<std::string> errors;
};

class TextBar : public EndToEndFixture {
 protected:
  // quillbar for a text bar, with a private session bus in its environment
  // all the same, so that anything it put there would be seen.
  void startBar(const std::string& option) {
    connections_.emplace(bus->connect().get());
    startQuillbar(bus->address(), {option});
  }

  bool outputReaches(std::size_t count) {
    return pollWithMainLoop([&] { return quillbar->outputTexts().size() >= count; }, 5s);
  }

  // The connections that joined the bus since startBar(): none when
  // quillbar never connected.
  std::vector<std::string> busConnections() {
    runMainLoopFor(100ms);
    return connections_->names();
  }

 private:
  std::optional<NewBusConnections> connections_;
};

class BarRoad : public TextBar, public ::testing::WithParamInterface<BarCase> {};

// Byte for byte: every line, nothing more on either stream.
TEST_P(BarRoad, WritesTheBarLinesOnStandardOutputAndTheFailureLinesOnStandardError) {
  const BarCase& bar = GetParam();
  switch (bar.road) {
    case Road::Typical:
      startFixture("hold");
      startBar(bar.option);
      ASSERT_TRUE(requestsReach(1, 5s));
      ASSERT_TRUE(outputReaches(1));
      fixture->setScenario("good");
      ASSERT_TRUE(outputReaches(2));
      break;
    case Road::NoJson:
      startFixture("html-error");
      startBar(bar.option);
      ASSERT_TRUE(pollWithMainLoop([&] { return quillbar->errorTexts().size() >= 4; }, 6s));
      break;
    case Road::WrongShape:
      startFixture("json-object");
      startBar(bar.option);
      ASSERT_TRUE(requestsReach(2, 6s));
      break;
    case Road::TagName:
      startFixture("tag-name");
      startBar(bar.option);
      ASSERT_TRUE(outputReaches(2));
      break;
  }
  runMainLoopFor(300ms);
  EXPECT_EQ(quillbar->outputTexts(), bar.output);
  EXPECT_EQ(firstLines(complaints(*quillbar), 4), bar.errors);
  EXPECT_THAT(busConnections(), IsEmpty());
  EXPECT_FALSE(quillbar->exitStatus().has_value()) << "quillbar ended";
}

const std::vector<std::string> kTwoFailures{"data pull failed", "nil", "data pull failed", "nil"};

INSTANTIATE_TEST_SUITE_P(
    Answers, BarRoad,
    ::testing::Values(
        BarCase{"waybar, typical road", "--bar=waybar", Road::Typical, {kWaybarWaiting, kWaybarShowing}, {}},
        BarCase{"plain, typical road", "--bar=plain", Road::Typical, {"Fetching price...", "Quillar: $3.42"}, {}},
        BarCase{"waybar, no JSON", "--bar=waybar", Road::NoJson, {kWaybarWaiting}, kTwoFailures},
        BarCase{"plain, no JSON", "--bar=plain", Road::NoJson, {"Fetching price..."}, kTwoFailures},
        BarCase{"waybar, wrong shape", "--bar=waybar", Road::WrongShape, {kWaybarWaiting}, {}},
        BarCase{"plain, wrong shape", "--bar=plain", Road::WrongShape, {"Fetching price..."}, {}},
        BarCase{
            "polybar, a name of tags", "--bar=polybar", Road::TagName, {"Fetching price...", kInertTagNameLine}, {}},
        BarCase{"plain, a name of tags", "--bar=plain", Road::TagName, {"Fetching price...", kTagNameLine}, {}}),
    DescribedCaseName{});

// How the bar's side ends quillbar.
enum class BarEnd { Sigterm, Sigint, Sighup, OutputClosed };

struct EndCase {
  const char* description;
  BarEnd end;
};

class BarEnds : public TextBar, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BarEnds, TheProcessWithStatusZeroAndNoWord) {
  startFixture("good");
  startBar("--bar=plain");
  ASSERT_TRUE(outputReaches(2));
  switch (GetParam().end) {
    case BarEnd::Sigterm:
      quillbar->sendSignal(SIGTERM);
      break;
    case BarEnd::Sigint:
      quillbar->sendSignal(SIGINT);
      break;
    case BarEnd::Sighup:
      quillbar->sendSignal(SIGHUP);
      break;
    case BarEnd::OutputClosed:
      quillbar->closeOutput();
      break;
  }
  ASSERT_TRUE(quillbar->waitForExit(5s));
  EXPECT_EQ(quillbar->exitStatus(), 0);
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, BarEnds,
                         ::testing::Values(EndCase{"SIGTERM", BarEnd::Sigterm}, EndCase{"SIGINT", BarEnd::Sigint},
                                           EndCase{"SIGHUP", BarEnd::Sighup},
                                           EndCase{"the bar closing its end", BarEnd::OutputClosed}),
                         DescribedCaseName{});

// Any other failure to write is no bar closing its end: quillbar says why
// and ends with status 1, for the bar or the session log to see.
TEST_F(TextBar, ALineThatCannotBeWrittenEndsWithStatusOneAndSaysWhy) {
  startFixture("good");
  // A shell points quillbar's standard output at a device that is always full.
  executable = "/bin/sh";
  startQuillbar("", {"-c", "exec \"$0\" --bar=plain >/dev/full", QUILLBAR_EXECUTABLE});
  ASSERT_TRUE(quillbar->waitForExit(5s)) << "quillbar went on without its output";
  EXPECT_EQ(quillbar->exitStatus(), 1);
  EXPECT_EQ(complaints(*quillbar),
            std::vector<std::string>{"quillbar: cannot write the bar's line: No space left on device"});
}

}  // namespace
}  // namespace quillbar::testing
