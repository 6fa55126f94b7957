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

struct MenuRowOnBus {
  std::int32_t id;
  std::string label;  // "---" for a separator
};

// A panel host holding the menu: it reads the layout and clicks by id, as
// hosts do, and records what the menu announces.
class MenuHost {
 public:
  MenuHost(const PrivateSessionBus& bus, std::string itemName)
      : client_(bus.connect()), itemName_(std::move(itemName)) {
    client_.recordSignals(menu_names::kInterface, menu_names::kObjectPath);
  }

  // AboutToShow on the root: whether the menu changed since it was last
  // announced. Every announcement due has arrived once this returns.
  bool aboutToShow() {
    TestBusClient::Reply reply = call(menu_names::kMethodAboutToShow, g_variant_new("(i)", 0));
    EXPECT_TRUE(reply.ok()) << reply.errorMessage;
    gboolean needUpdate = FALSE;
    if (reply.ok()) g_variant_get(reply.value.get(), "(b)", &needUpdate);
    return needUpdate;
  }

  // GetLayout of the rows: the revision, and each row's id and label.
  std::pair<std::uint32_t, std::vector<MenuRowOnBus>> layout() {
    TestBusClient::Reply reply =
        call(menu_names::kMethodGetLayout, g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    std::pair<std::uint32_t, std::vector<MenuRowOnBus>> result{0, {}};
    if (!reply.ok()) {
      ADD_FAILURE() << reply.errorMessage;
      return result;
    }
    GVariant* children = nullptr;
    g_variant_get(reply.value.get(), "(u(ia{sv}@av))", &result.first, nullptr, nullptr, &children);
    for (gsize index = 0; index < g_variant_n_children(children); ++index) {
      GVariant* child = g_variant_get_variant(g_variant_get_child_value(children, index));
      MenuRowOnBus row{0, "---"};
      GVariant* properties = nullptr;
      g_variant_get(child, "(i@a{sv}@av)", &row.id, &properties, nullptr);
      const gchar* label = nullptr;
      if (g_variant_lookup(properties, menu_names::kItemLabel, "&s", &label)) row.label = label;
      result.second.push_back(row);
      g_variant_unref(properties);
      g_variant_unref(child);
    }
    g_variant_unref(children);
    return result;
  }

  TestBusClient::Reply click(std::int32_t id) {
    return call(menu_names::kMethodEvent,
                g_variant_new("(isvu)", id, menu_names::kEventClicked, g_variant_new_int32(0), 0u));
  }

  std::vector<std::string> signalNames() const { return client_.signalNames(); }
  void forgetSignals() { client_.forgetSignals(); }

 private:
  TestBusClient::Reply call(const char* method, GVariant* parameters) {
    return client_.call(itemName_, menu_names::kObjectPath, menu_names::kInterface, method, parameters);
  }

  TestBusClient client_;
  std::string itemName_;
};

std::int32_t idOf(const std::vector<MenuRowOnBus>& rows, const std::string& label) {
  auto row = std::find_if(rows.begin(), rows.end(), [&](const MenuRowOnBus& each) { return each.label == label; });
  return row == rows.end() ? -1 : row->id;
}

std::vector<std::int32_t> idsOf(const std::vector<MenuRowOnBus>& rows) {
  std::vector<std::int32_t> ids;
  for (const MenuRowOnBus& row : rows) ids.push_back(row.id);
  return ids;
}

using PanelItem = EndToEndFixture;

TEST_F(PanelItem, AMenuOpenAcrossAnUpdateQuitsWithTheIdReadBeforeAndItsLayoutStays) {
  ASSERT_TRUE(bus->startWatcher());
  executable = QUILLBAR_FAST_SCHEDULE_EXECUTABLE;
  startWith("hold");
  MenuHost host(*bus, panel->itemBusName());
  EXPECT_FALSE(host.aboutToShow());
  auto [waitingRevision, waitingRows] = host.layout();
  ASSERT_EQ(waitingRows.size(), 3u);
  host.forgetSignals();

  // The first answer: 3 rows become 14, in one LayoutUpdated.
  fixture->setScenario("good");
  ASSERT_TRUE(labelBecomes("Quillar: $3.42"));
  host.aboutToShow();
  auto [firstRevision, firstRows] = host.layout();
  EXPECT_EQ(firstRows.size(), 14u);
  EXPECT_EQ(firstRevision, waitingRevision + 1);
  const std::vector<std::string> announced = host.signalNames();
  EXPECT_EQ(std::count(announced.begin(), announced.end(), "LayoutUpdated"), 1) << ::testing::PrintToString(announced);
  const std::int32_t quitId = idOf(firstRows, "Quit");
  ASSERT_NE(quitId, -1);

  // The menu stays open while the next fetch brings other figures: new
  // titles, the same rows under the same ids, the same revision.
  host.forgetSignals();
  fixture->setScenario("good-2");
  ASSERT_TRUE(labelBecomes("Quillar: $4.56", 15s));
  EXPECT_FALSE(host.aboutToShow());
  EXPECT_THAT(host.signalNames(), ElementsAre("ItemsPropertiesUpdated"));
  auto [secondRevision, secondRows] = host.layout();
  EXPECT_EQ(secondRevision, firstRevision);
  EXPECT_EQ(idsOf(secondRows), idsOf(firstRows));
  EXPECT_EQ(secondRows[0].label, "0.00010831 BTC");

  TestBusClient::Reply clicked = host.click(quitId);
  ASSERT_TRUE(clicked.ok()) << clicked.errorName << ": " << clicked.errorMessage;
  ASSERT_TRUE(quillbar->waitForExit(5s));
  EXPECT_EQ(quillbar->exitStatus(), 0);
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
