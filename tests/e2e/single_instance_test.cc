// One item in the panel however often quillbar is started: a start that
// finds another quillbar's item on the session bus says so and ends, adding
// nothing; a start after the first one ended, however it ended, shows its
// item at once. The text bars each run their own.

#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "platform/linux/panel/dbus_names.h"
#include "support/case_name.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace names = platform::linux_desktop::dbus_names;
namespace bus_names = names::freedesktop;
namespace item_names = names::status_notifier_item;

constexpr char kAlreadyRunningLine[] =
    "quillbar: already running: another quillbar's item is on this session bus, and this start adds none";
constexpr char kLabel[] = "Quillar: $3.42";

// The real watcher, the fixture, and a record of the bus's names changing
// owner from before the first start.
class OneItem : public EndToEndFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus->startWatcher());
    busSignals_ = std::make_unique<TestBusClient>(bus->connect());
    busSignals_->recordSignals(bus_names::kInterface, bus_names::kObjectPath);
    ASSERT_NO_FATAL_FAILURE(startFixture("good"));
  }

  // How many items were ever made, by the item's own bus name, which a
  // process takes as it puts an item on the bus, before it registers it.
  // (The real watcher sends no signal for a registration.) Signals of a
  // start that just ended are given time to arrive.
  long itemsMade() {
    runMainLoopFor(200ms);
    return std::count_if(busSignals_->signals().begin(), busSignals_->signals().end(),
                         [](const TestBusClient::Signal& signal) {
                           const char* name = nullptr;
                           const char* newOwner = nullptr;
                           if (signal.name != bus_names::kSignalNameOwnerChanged) return false;
                           g_variant_get(signal.parameters.get(), "(&s&s&s)", &name, nullptr, &newOwner);
                           return std::string_view(name).starts_with(item_names::kBusNamePrefix) && *newOwner != 0;
                         });
  }

  // The watcher's entry for the item of the process this client reads.
  static std::string entryOf(PanelClient& client) { return client.itemBusName() + item_names::kObjectPath; }

  bool watcherListsOnly(const std::string& entry) {
    return pollWithMainLoop([&] { return panel->registeredItems() == std::vector<std::string>{entry}; }, 2s);
  }

  // quillbar's item up, with its price, and in the watcher's list.
  void startFirst() {
    ASSERT_NO_FATAL_FAILURE(startWithoutFixture());
    ASSERT_TRUE(labelBecomes(kLabel));
    ASSERT_TRUE(watcherListsOnly(entryOf(*panel))) << ::testing::PrintToString(panel->registeredItems());
  }

 private:
  std::unique_ptr<TestBusClient> busSignals_;
};

TEST_F(OneItem, EachStartWhileTheItemIsUpSaysSoEndsWithStatusZeroAndAddsNothing) {
  ASSERT_NO_FATAL_FAILURE(startFirst());
  const std::string firstEntry = entryOf(*panel);

  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::unique_ptr<ChildProcess> again = launch({executable});
    ASSERT_TRUE(again->waitForExit(5s)) << "the second start still runs";
    EXPECT_EQ(again->exitStatus(), 0);
    EXPECT_THAT(complaints(*again), ElementsAre(kAlreadyRunningLine));
    EXPECT_THAT(again->outputTexts(), IsEmpty());
  }
  // Not even for a moment: the first item is the only one there was.
  EXPECT_EQ(itemsMade(), 1);
  EXPECT_EQ(panel->registeredItems(), std::vector<std::string>{firstEntry});
  EXPECT_FALSE(quillbar->exitStatus().has_value());
  EXPECT_EQ(panel->label(), kLabel);
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

enum class EndBy { Quit, Sigterm, Sigkill };

struct EndCase {
  const char* description;
  EndBy endBy;
};

class AfterTheFirstEnds : public OneItem, public ::testing::WithParamInterface<EndCase> {};

// SIGKILL stands for a crash too: either way the kernel, not quillbar,
// closes its connection to the bus.
TEST_P(AfterTheFirstEnds, TheNextStartShowsItsItemAtOnce) {
  ASSERT_NO_FATAL_FAILURE(startFirst());
  switch (GetParam().endBy) {
    case EndBy::Quit:
      ASSERT_TRUE(panel->click("Quit"));
      break;
    case EndBy::Sigterm:
      quillbar->sendSignal(SIGTERM);
      break;
    case EndBy::Sigkill:
      quillbar->sendSignal(SIGKILL);
      break;
  }
  ASSERT_TRUE(quillbar->waitForExit(5s));

  std::unique_ptr<ChildProcess> next = launch({executable});
  PanelClient nextPanel(bus->address(), next->pid());
  EXPECT_TRUE(pollWithMainLoop([&] { return nextPanel.label(200ms) == kLabel; }, 5s)) << "no item";
  EXPECT_TRUE(watcherListsOnly(entryOf(nextPanel))) << ::testing::PrintToString(panel->registeredItems());
  EXPECT_FALSE(next->exitStatus().has_value());
  EXPECT_THAT(complaints(*next), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(FirstEnded, AfterTheFirstEnds,
                         ::testing::Values(EndCase{"Quit", EndBy::Quit}, EndCase{"SIGTERM", EndBy::Sigterm},
                                           EndCase{"SIGKILL", EndBy::Sigkill}),
                         DescribedCaseName{});

// As the autostart entry and the user unit may start it in the same moment.
TEST_F(OneItem, OfTwoStartsAtOnceExactlyOneShowsItsItem) {
  std::vector<std::unique_ptr<ChildProcess>> starts;
  starts.push_back(launch({executable}));
  starts.push_back(launch({executable}));
  ASSERT_TRUE(pollWithMainLoop([&] { return starts[0]->exitStatus() || starts[1]->exitStatus(); }, 5s))
      << "neither start ended";
  const std::size_t endedIndex = starts[0]->exitStatus() ? 0 : 1;
  ChildProcess& ended = *starts[endedIndex];
  ChildProcess& shown = *starts[1 - endedIndex];
  EXPECT_EQ(ended.exitStatus(), 0);
  EXPECT_THAT(complaints(ended), ElementsAre(kAlreadyRunningLine));

  panel = std::make_unique<PanelClient>(bus->address(), shown.pid());
  EXPECT_TRUE(pollWithMainLoop([&] { return panel->label(200ms) == kLabel; }, 5s)) << "no item";
  EXPECT_TRUE(watcherListsOnly(entryOf(*panel))) << ::testing::PrintToString(panel->registeredItems());
  EXPECT_EQ(itemsMade(), 1);
  EXPECT_FALSE(shown.exitStatus().has_value());
  EXPECT_THAT(complaints(shown), IsEmpty());
}

TEST_F(OneItem, TextBarsRunBesideTheItemAndBesideEachOther) {
  ASSERT_NO_FATAL_FAILURE(startFirst());
  std::vector<std::unique_ptr<ChildProcess>> bars;
  bars.push_back(launch({executable, "--bar=plain"}));
  bars.push_back(launch({executable, "--bar=waybar"}));
  auto showsThePrice = [](const ChildProcess& bar) {
    return std::any_of(bar.outputTexts().begin(), bar.outputTexts().end(),
                       [](const std::string& line) { return line.find(kLabel) != std::string::npos; });
  };
  EXPECT_TRUE(pollWithMainLoop([&] { return showsThePrice(*bars[0]) && showsThePrice(*bars[1]); }, 5s))
      << ::testing::PrintToString(bars[0]->outputTexts()) << ::testing::PrintToString(bars[1]->outputTexts());
  for (const auto& bar : bars) {
    EXPECT_FALSE(bar->exitStatus().has_value());
    EXPECT_THAT(complaints(*bar), IsEmpty());
  }
  EXPECT_EQ(panel->registeredItems(), std::vector<std::string>{entryOf(*panel)});
}

}  // namespace
}  // namespace quillbar::testing
