// The item and its menu of the real binary as a panel meets them: ids that
// survive an update, announcements only for what changed, registration by
// object path, and what quillbar says when no panel is there.

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "platform/linux/panel/dbus_names.h"
#include "support/menu_host.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace names = platform::linux_desktop::dbus_names;
namespace menu_names = names::dbusmenu;

constexpr char kWaitingLine[] =
    "quillbar: waiting for a panel that shows status items (GNOME Shell, for one, needs its AppIndicator extension)";

std::vector<std::int32_t> idsOf(const std::vector<MenuHost::Row>& rows) {
  std::vector<std::int32_t> ids;
  for (const MenuHost::Row& row : rows) ids.push_back(row.id);
  return ids;
}

using PanelItem = EndToEndFixture;

TEST_F(PanelItem, AMenuOpenAcrossAnUpdateQuitsWithTheIdReadBeforeAndItsLayoutStays) {
  ASSERT_TRUE(bus->startWatcher());
  executable = QUILLBAR_FAST_SCHEDULE_EXECUTABLE;
  startWith("hold");
  // A host that opened the menu while the price was on its way.
  TestBusClient client(bus->connect());
  client.recordSignals(menu_names::kInterface, menu_names::kObjectPath);
  MenuHost host(client, panel->itemBusName());
  host.aboutToShow();
  auto [waitingRevision, waitingRows] = host.layout();
  ASSERT_EQ(waitingRows.size(), 3u);
  client.forgetSignals();

  // The first answer: 3 rows become 14, in one LayoutUpdated.
  fixture->setScenario("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  host.aboutToShow();
  auto [firstRevision, firstRows] = host.layout();
  EXPECT_EQ(firstRows.size(), 14u);
  EXPECT_EQ(firstRevision, waitingRevision + 1);
  const std::vector<std::string> announced = client.signalNames();
  EXPECT_EQ(std::count(announced.begin(), announced.end(), "LayoutUpdated"), 1) << ::testing::PrintToString(announced);
  const std::int32_t quitId = host.idOf("Quit");
  ASSERT_NE(quitId, -1);

  // The menu stays open while the next fetch brings other figures: new
  // titles, the same rows under the same ids, the same revision.
  client.forgetSignals();
  fixture->setScenario("good-2");
  ASSERT_TRUE(labelBecomes("Quillar: $4.56", 15s));
  host.aboutToShow();
  EXPECT_THAT(client.signalNames(), ElementsAre("ItemsPropertiesUpdated"));
  auto [secondRevision, secondRows] = host.layout();
  EXPECT_EQ(secondRevision, firstRevision);
  EXPECT_EQ(idsOf(secondRows), idsOf(firstRows));
  EXPECT_EQ(secondRows[0].label, "0.00010831 BTC");

  TestBusClient::Reply clicked = host.click(quitId);
  ASSERT_TRUE(clicked.ok()) << clicked.errorName << ": " << clicked.errorMessage;
  ASSERT_TRUE(quillbar->waitForExit(5s));
  EXPECT_EQ(quillbar->exitStatus(), 0) << ::testing::PrintToString(quillbar->errorTexts());
}

// The real watcher lists an item registered by path under the connection
// that registered it.
TEST_F(PanelItem, OnADesktopWithAPanelItRegistersByObjectPathAndSaysNothing) {
  ASSERT_TRUE(bus->startWatcher());
  startWith("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  const std::string entry = panel->itemBusName() + names::status_notifier_item::kObjectPath;
  EXPECT_TRUE(pollWithMainLoop([&] { return panel->registeredItems() == std::vector<std::string>{entry}; }, 2s))
      << ::testing::PrintToString(panel->registeredItems());
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

TEST_F(PanelItem, WithoutAPanelItSaysOnceThatItWaitsAndRegistersWhenOneAppears) {
  startWith("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  ASSERT_TRUE(pollWithMainLoop([&] { return !complaints(*quillbar).empty(); }, 2s));
  EXPECT_THAT(complaints(*quillbar), ElementsAre(kWaitingLine));

  ASSERT_TRUE(bus->startWatcher());
  EXPECT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s));
  // A panel that crashes and comes back is no news either.
  bus->stopWatcher();
  ASSERT_TRUE(bus->startWatcher());
  EXPECT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s));
  EXPECT_THAT(complaints(*quillbar), ElementsAre(kWaitingLine));
  EXPECT_FALSE(quillbar->exitStatus().has_value());
}

}  // namespace
}  // namespace quillbar::testing
