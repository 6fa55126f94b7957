#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/ticker_bodies.h"
#include "e2e/support/api_host_on_loopback.h"
#include "e2e/support/end_to_end_fixture.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using EndToEnd = EndToEndFixture;

TEST_F(EndToEnd, TheLabelTurnsFromWaitingToThePriceAndTheMenuFromThreeRowsToFourteen) {
  ASSERT_TRUE(bus->startWatcher());
  startWith("hold");
  EXPECT_EQ(panel->label(), "Fetching price...");
  EXPECT_EQ(panel->dumpedMenuRows(), kFirstMenu);
  EXPECT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s));

  fixture->setScenario("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  EXPECT_EQ(panel->dumpedMenuRows(), kGoodBodyMenuRows);
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
}

TEST_F(EndToEnd, QuitClickedInTheMenuEndsTheProcessWithStatusZero) {
  startWith("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  ASSERT_TRUE(panel->click("Quit"));
  ASSERT_TRUE(quillbar->waitForExit(5s));
  EXPECT_EQ(quillbar->exitStatus(), 0);
}

class EndsOnSignal : public EndToEndFixture, public ::testing::WithParamInterface<int> {};

TEST_P(EndsOnSignal, AsQuitDoes) {
  // A desktop with a panel: nothing to say on standard error.
  ASSERT_TRUE(bus->startWatcher());
  startWith("good");
  quillbar->sendSignal(GetParam());
  ASSERT_TRUE(quillbar->waitForExit(5s));
  EXPECT_EQ(quillbar->exitStatus(), 0);
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(TermAndInterrupt, EndsOnSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Interrupt"; });

TEST_F(EndToEnd, AnHtmlErrorPrintsTheTwoLinesAndTheRetryAsksAgainAboutTwoSecondsLater) {
  startWith("html-error");
  ASSERT_TRUE(requestsReach(2, 6s));
  EXPECT_EQ(firstLines(quillbar->outputTexts(), 2), kFailureLines);
  const auto arrivals = tickerRequestArrivals();
  // Not a busy retry: the second request waits for the next tick.
  EXPECT_GE(arrivals[1] - arrivals[0], 1s);
  EXPECT_EQ(panel->label(), "Fetching price...");
}

TEST_F(EndToEnd, AJsonObjectPrintsNothingAndTheRetryGoesOn) {
  startWith("json-object");
  ASSERT_TRUE(requestsReach(2, 6s));
  runMainLoopFor(300ms);
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
  EXPECT_EQ(panel->label(), "Fetching price...");
}

TEST_F(EndToEnd, UnreachableAtLaunchRequestsNothingUntilADefaultRouteAppears) {
  setDefaultRoute(false);
  startWith("good");
  runMainLoopFor(4500ms);  // the launch check and two retry ticks
  EXPECT_EQ(tickerRequestCount(), 0U);
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty());

  setDefaultRoute(true);
  EXPECT_TRUE(requestsReach(1, 2500ms)) << "no request within one tick";
  EXPECT_TRUE(labelBecomes("Quillar: $3.42"));
}

TEST_F(EndToEnd, ARestartedWatcherListsTheItemAgainWithinTwoSeconds) {
  ASSERT_TRUE(bus->startWatcher());
  startWith("good");
  ASSERT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s));

  bus->stopWatcher();
  ASSERT_TRUE(bus->startWatcher());
  EXPECT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s));
}

TEST_F(EndToEnd, TheLabelAnswersWhileTheServiceHoldsItsAnswer) {
  startWith("hold");
  ASSERT_TRUE(requestsReach(1, 5s));
  EXPECT_EQ(panel->label(200ms), "Fetching price...");
}

class UntrustedService : public EndToEndFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(UntrustedService, IsATransportFailureAndShowsNothing) {
  startWith("good", GetParam());
  ASSERT_TRUE(pollWithMainLoop([&] { return quillbar->outputTexts().size() >= 2; }, 5s));
  EXPECT_EQ(firstLines(quillbar->outputTexts(), 2), kFailureLines);
  EXPECT_EQ(tickerRequestCount(), 0U);
  EXPECT_EQ(panel->label(), "Fetching price...");
}

INSTANTIATE_TEST_SUITE_P(Certificates, UntrustedService, ::testing::Values("untrusted", "wrong-host", "expired"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// As when the bus goes away: a service manager restarts it, a session log
// shows why, and it does not fetch on with nowhere to show the price.
TEST_F(EndToEnd, WithoutASessionBusItSaysWhyInOneLineAndEndsWithStatusOne) {
  startFixture("good");
  startQuillbar("unix:path=" + (bus->directory() / "no-such-bus").string());
  ASSERT_TRUE(quillbar->waitForExit(5s));
  runMainLoopFor(100ms);  // the last lines
  EXPECT_EQ(quillbar->exitStatus(), 1);
  EXPECT_THAT(quillbar->errorTexts(),
              ElementsAre(StartsWith("quillbar: no panel can show the price: cannot connect to the session bus: ")));
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
  EXPECT_EQ(tickerRequestCount(), 0U);
}

TEST_F(EndToEnd, ANormalStartSaysNothingOnStandardError) {
  ASSERT_TRUE(bus->startWatcher());
  startWith("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  ASSERT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s));
  runMainLoopFor(300ms);
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

TEST_F(EndToEnd, TheSessionBusGoingAwayEndsTheProcessWithAMessageAndAFailureStatus) {
  ASSERT_TRUE(bus->startWatcher());
  startWith("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  panel.reset();
  bus.reset();
  ASSERT_TRUE(quillbar->waitForExit(5s));
  EXPECT_NE(quillbar->exitStatus(), 0);
  // One clear line, not a cascade of warnings from what the bus took along.
  EXPECT_THAT(complaints(*quillbar), ElementsAre(HasSubstr("session bus went away")));
}

std::string statusField(int processId, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(processId) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", field.size() + 1));
  }
  return {};
}

// Everything the other tests show (the fetch through /etc/hosts, the item on
// the bus, re-registration) happens after confinement; this shows that it
// took place.
TEST_F(EndToEnd, RunsConfinedOnceStarted) {
  startWith("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  EXPECT_EQ(statusField(quillbar->pid(), "NoNewPrivs"), "1");
  const auto lines = quillbar->errorTexts();
  const bool saysWhatFellShort = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("confined by Landlock") != std::string::npos;
  });
  // The line comes only when the kernel could not confine everything.
  if (saysWhatFellShort) {
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("TCP connect only to ports 443, 53")));
  }
}

}  // namespace
}  // namespace quillbar::testing
