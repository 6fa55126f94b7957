/*
 * Drives a status bar over a private session bus and looks at the result from a second connection,
 * as a panel would. An item is asked for by the unique name of the connection given to connect(),
 * so finding it there does not depend on any well-known name. The tests vary when addStatusItem()
 * comes relative to connect() and enterPanel(): connect() puts a held item on the bus with its
 * latest state, and enterPanel() makes it take its own bus name and appear in the watcher's list.
 */
#include "platform/linux/panel/dbus_status_bar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/status_notifier_item.h"
#include "support/case_name.h"
#include "support/menu_host.h"
#include "support/private_session_bus.h"
#include "support/run_main_loop_until.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::DbusStatusBar;
using platform::linux_desktop::StatusNotifierItem;
using platform::linux_desktop::VariantPointer;
namespace names = platform::linux_desktop::dbus_names;
namespace item_names = names::status_notifier_item;
namespace watcher_names = names::status_notifier_watcher;

// Labels come back in layout order, so comparing the whole vector checks the number and order of
// rows as well as their text.
std::vector<std::string> rowLabels(MenuHost& host) {
  std::vector<std::string> labels;
  for (const MenuHost::Row& row : host.layout().second) labels.push_back(row.label);
  return labels;
}

TEST(DbusStatusBar, OnABusGivesAStatusNotifierItemWithTheIconThemeBesideTheProgram) {
  PrivateSessionBus bus;
  auto connection = bus.connect();
  DbusStatusBar statusBar;
  statusBar.connect(connection.get());
  std::shared_ptr<platform::StatusItem> item = statusBar.addStatusItem();
  // addStatusItem() returns the platform interface, and the cast gives null for any other
  // implementation. The check that follows has to be an ASSERT, as the item is dereferenced next.
  auto* notifierItem = dynamic_cast<StatusNotifierItem*>(item.get());
  ASSERT_NE(notifierItem, nullptr);
  // Only the part up to the process id and its dash is pinned: for process 4321 the name must
  // begin "org.kde.StatusNotifierItem-4321-", whatever follows.
  EXPECT_TRUE(notifierItem->busName().starts_with("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-"));

  TestBusClient panel(bus.connect());
  TestBusClient::Reply path =
      panel.property(g_dbus_connection_get_unique_name(connection.get()), names::status_notifier_item::kObjectPath,
                     names::status_notifier_item::kInterface, names::status_notifier_item::kPropertyIconThemePath);
  ASSERT_TRUE(path.ok()) << path.errorMessage;
  // A test program has no icon theme beside it, and the source tree's is
  // never named.
  EXPECT_STREQ(g_variant_get_string(path.value.get(), nullptr), "");
}

// While the session bus's handshake is under way, the item keeps what it is
// given; once connected, a panel finds it on the bus showing the last of it.
TEST(DbusStatusBar, AnItemMadeBeforeTheBusIsUpGoesOnItWithWhatWasSetMeanwhile) {
  PrivateSessionBus bus;
  auto connection = bus.connect();
  const std::string itemOwner = g_dbus_connection_get_unique_name(connection.get());
  TestBusClient panel(bus.connect());
  DbusStatusBar statusBar;
  std::shared_ptr<platform::StatusItem> item = statusBar.addStatusItem();
  ASSERT_NE(item, nullptr);
  item->setText("Fetching price...");
  // Two texts, and below two menus, are set before connect(), so the checks can tell the last
  // value from the first: a replay of the first would show "Fetching price..." and a menu without
  // rows.
  item->setText("Quillar: $3.42");
  auto menu = std::make_shared<platform::Menu>();
  menu->addEntry(std::make_shared<platform::MenuEntry>("Rank: 7", nullptr));
  item->setMenu(std::make_shared<platform::Menu>());
  item->setMenu(menu);
  EXPECT_EQ(item->text(), "Quillar: $3.42");
  // The connection itself is already open here, so a refused property read means that no item
  // answers at this path yet.
  EXPECT_FALSE(
      panel.property(itemOwner, item_names::kObjectPath, item_names::kInterface, item_names::kPropertyTitle).ok())
      << "on the bus before it is up";

  statusBar.connect(connection.get());
  TestBusClient::Reply label =
      panel.property(itemOwner, item_names::kObjectPath, item_names::kInterface, item_names::kPropertyLabel);
  ASSERT_TRUE(label.ok()) << label.errorMessage;
  EXPECT_STREQ(g_variant_get_string(label.value.get(), nullptr), "Quillar: $3.42");
  MenuHost host(panel, itemOwner);
  EXPECT_EQ(rowLabels(host), std::vector<std::string>{"Rank: 7"});

  // From then on it is the item on the bus.
  item->setText("Quillar: $3.50");
  // The earlier reply holds the value of its own moment, so the property has to be asked for again
  // to see the new text.
  label = panel.property(itemOwner, item_names::kObjectPath, item_names::kInterface, item_names::kPropertyLabel);
  ASSERT_TRUE(label.ok()) << label.errorMessage;
  EXPECT_STREQ(g_variant_get_string(label.value.get(), nullptr), "Quillar: $3.50");
}

TEST(DbusStatusBar, AnItemLetGoBeforeTheBusIsUpNeverGoesOnIt) {
  PrivateSessionBus bus;
  auto connection = bus.connect();
  TestBusClient panel(bus.connect());
  DbusStatusBar statusBar;
  // The returned pointer is a temporary that dies at the end of this statement. The test then
  // holds no reference to the item when connect() runs, and a status bar that kept the item alive
  // itself would fail the check below.
  statusBar.addStatusItem()->setText("Fetching price...");

  statusBar.connect(connection.get());
  TestBusClient::Reply title =
      panel.property(g_dbus_connection_get_unique_name(connection.get()), item_names::kObjectPath,
                     item_names::kInterface, item_names::kPropertyTitle);
  EXPECT_FALSE(title.ok());
  // Items made once it is up go on it at once.
  EXPECT_NE(dynamic_cast<StatusNotifierItem*>(statusBar.addStatusItem().get()), nullptr);
}

// When addStatusItem() is called: before connect(), between connect() and enterPanel(), or after
// enterPanel().
enum class MadeWhen { BeforeTheBus, BeforeThePanel, InThePanel };

struct PanelEntryCase {
  const char* description;
  MadeWhen made;
};

class ItemsEnterThePanel : public ::testing::TestWithParam<PanelEntryCase> {
 protected:
  // Whether the real watcher lists this connection's item.
  bool listed() {
    TestBusClient::Reply reply = panel.property(watcher_names::kBusName, watcher_names::kObjectPath,
                                                watcher_names::kInterface, watcher_names::kPropertyRegisteredItems);
    // A failed read counts as not listed, so a caller that polls simply tries again.
    if (!reply.ok()) return false;
    gsize count = 0;
    // g_variant_get_strv allocates only the array; the strings belong to the variant. So reply
    // must outlive entries, and g_free on the array is enough.
    const gchar** entries = g_variant_get_strv(reply.value.get(), &count);
    // The watcher is expected to list the connection's unique name followed directly by the object
    // path, so for a connection ":1.5" the entry starts with ":1.5/".
    const std::string entry = itemOwner + item_names::kObjectPath;
    const bool found = std::find(entries, entries + count, entry) != entries + count;
    g_free(entries);
    return found;
  }

  // Whether an item of this process has taken its bus name, as it does as
  // it enters the panel.
  bool itemNameTaken() {
    TestBusClient::Reply reply =
        panel.call(names::freedesktop::kBusName, names::freedesktop::kObjectPath, names::freedesktop::kInterface,
                   names::freedesktop::kMethodListNames, nullptr);
    if (!reply.ok()) return false;
    gsize count = 0;
    // ListNames answers with a tuple around one string array, so child 0 is unwrapped first.
    const gchar** busNames =
        g_variant_get_strv(VariantPointer(g_variant_get_child_value(reply.value.get(), 0)).get(), &count);
    // The closing dash keeps process ids apart: without it, process 12 would also match a name
    // taken by process 123.
    const std::string prefix = item_names::kBusNamePrefix + std::to_string(getpid()) + "-";
    const bool found = std::any_of(busNames, busNames + count,
                                   [&](const gchar* name) { return std::string_view(name).starts_with(prefix); });
    g_free(busNames);
    return found;
  }

  // Declaration order matters: the bus must exist before the connections made from it, and
  // itemOwner is read from connection. Destruction runs in reverse, so the bus goes last.
  PrivateSessionBus bus;
  platform::linux_desktop::ObjectPointer<GDBusConnection> connection = bus.connect();
  std::string itemOwner = g_dbus_connection_get_unique_name(connection.get());
  TestBusClient panel{bus.connect()};
};

// On the bus as soon as it is up, so that another start finds the item;
// in the panel only once told.
TEST_P(ItemsEnterThePanel, OnlyWhenToldWhenEverTheyWereMade) {
  ASSERT_TRUE(bus.startWatcher());
  DbusStatusBar statusBar;
  // Held outside the branches so that the item lives to the end of the test; one let go before
  // connect() would never reach the bus.
  std::shared_ptr<platform::StatusItem> item;
  if (GetParam().made == MadeWhen::BeforeTheBus) item = statusBar.addStatusItem();
  statusBar.connect(connection.get());
  if (GetParam().made == MadeWhen::BeforeThePanel) item = statusBar.addStatusItem();
  // With InThePanel there is no item yet, so there is nothing to ask for.
  if (GetParam().made != MadeWhen::InThePanel) {
    TestBusClient::Reply id =
        panel.property(itemOwner, item_names::kObjectPath, item_names::kInterface, item_names::kPropertyId);
    ASSERT_TRUE(id.ok()) << id.errorMessage;
    // What it sent before this answer has reached the bus.
    EXPECT_FALSE(itemNameTaken()) << "in the panel before it was told";
  }
  statusBar.enterPanel();
  // No further call follows for this item, so it has to enter the panel by itself because the
  // status bar was told earlier.
  if (GetParam().made == MadeWhen::InThePanel) item = statusBar.addStatusItem();
  // Registration takes messages in both directions, so the main loop has to run while waiting. The
  // name is then checked once without a wait, as a listed item must already have taken it.
  EXPECT_TRUE(pollWithMainLoop([&] { return listed(); }, 5s));
  EXPECT_TRUE(itemNameTaken());
}

INSTANTIATE_TEST_SUITE_P(Made, ItemsEnterThePanel,
                         ::testing::Values(PanelEntryCase{"before the bus is up", MadeWhen::BeforeTheBus},
                                           PanelEntryCase{"on the bus, before the panel", MadeWhen::BeforeThePanel},
                                           PanelEntryCase{"once in the panel", MadeWhen::InThePanel}),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
