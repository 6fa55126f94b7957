#include <linux/landlock.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/ticker_bodies.h"
#include "e2e/support/api_host_on_loopback.h"
#include "e2e/support/end_to_end_fixture.h"
#include "support/refusing_bus_listener.h"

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

// The bus's socket connects but the bus never answers the handshake, which
// goes on in a GLib thread while the first request goes out: the signal
// still ends quillbar at once, as Quit would.
TEST_P(EndsOnSignal, DuringABusHandshakeThatNeverEnds) {
  startFixture("good");
  RefusingBusListener silent(bus->directory() / "silent-bus", RefusingBusListener::Refusal::kNeverAnswers);
  startQuillbar(silent.address());
  ASSERT_TRUE(requestsReach(1, 5s));
  quillbar->sendSignal(GetParam());
  ASSERT_TRUE(quillbar->waitForExit(2s));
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

enum class BusFault { NothingListens, HandshakeTurnedDown };

void PrintTo(BusFault fault, std::ostream* out) {
  *out << (fault == BusFault::NothingListens ? "nothing listens on the socket" : "the handshake is turned down");
}

class UnreachableBus : public EndToEndFixture, public ::testing::WithParamInterface<BusFault> {};

// As when the bus goes away: a service manager restarts it, a session log
// shows why, and it does not fetch on with nowhere to show the price. A bus
// whose socket connects but whose handshake then fails, while the first
// request may be under way already, gets the same line and status.
TEST_P(UnreachableBus, ItSaysWhyInOneLineAndEndsWithStatusOne) {
  startFixture("good");
  std::optional<RefusingBusListener> refusing;
  std::string address = "unix:path=" + (bus->directory() / "no-such-bus").string();
  if (GetParam() == BusFault::HandshakeTurnedDown) {
    refusing.emplace(bus->directory() / "refusing-bus");
    address = refusing->address();
  }
  startQuillbar(address);
  ASSERT_TRUE(quillbar->waitForExit(5s));
  runMainLoopFor(100ms);  // the last lines
  EXPECT_EQ(quillbar->exitStatus(), 1);
  EXPECT_THAT(quillbar->errorTexts(),
              ElementsAre(StartsWith("quillbar: no panel can show the price: cannot connect to the session bus: ")));
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
  // Without a socket to connect to, it ends before it requests anything.
  if (GetParam() == BusFault::NothingListens) {
    EXPECT_EQ(tickerRequestCount(), 0U);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreachableBus,
                         ::testing::Values(BusFault::NothingListens, BusFault::HandshakeTurnedDown),
                         [](const auto& info) {
                           return info.param == BusFault::NothingListens ? "NothingListens" : "HandshakeTurnedDown";
                         });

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

// The names of the process's threads that lack no-new-privileges, which
// quillbar's confinement sets and every thread inherits from the one that
// starts it; and how many threads there are.
std::pair<std::vector<std::string>, std::size_t> threadsWithoutNoNewPrivileges(int processId) {
  std::vector<std::string> unconfined;
  std::size_t count = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(processId) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    ++count;
    std::ifstream status(task.path() / "status");
    std::string name;
    bool confined = false;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("Name:")) name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.starts_with("NoNewPrivs:")) confined = line.ends_with("1");
    }
    if (!confined) unconfined.push_back(name);
  }
  return {unconfined, count};
}

int kernelLandlockAbi() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi < 0 ? 0 : static_cast<int>(abi);
}

// quillbar confines itself before it starts a thread, so every thread it
// has once the price shows (GDBus's, GLib's, libcurl's) is confined too. The
// other tests show that everything works confined: the fetch through
// /etc/hosts, the item on the bus, re-registration.
TEST_F(EndToEnd, RunsConfinedInEveryThreadAndSaysNothingWhenTheKernelConfinesEverything) {
  // On a desktop with a panel, so that quillbar has nothing else to say.
  ASSERT_TRUE(bus->startWatcher());
  startWith("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  const auto [unconfined, threadCount] = threadsWithoutNoNewPrivileges(quillbar->pid());
  EXPECT_THAT(unconfined, IsEmpty());
  EXPECT_GE(threadCount, 3U) << "the main thread, GDBus's and GLib's";
  // Landlock ABI 6 has all that quillbar asks for; an older kernel's
  // shortfall is one line.
  if (kernelLandlockAbi() >= 6) {
    EXPECT_THAT(quillbar->errorTexts(), IsEmpty());
  } else {
    EXPECT_THAT(quillbar->errorTexts(), ElementsAre(::testing::StartsWith("quillbar: not confined: ")));
  }
}

}  // namespace
}  // namespace quillbar::testing
