#include "platform/linux/panel/status_notifier_item.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/panel/dbus_names.h"
#include "support/captured_standard_error.h"
#include "support/private_session_bus.h"
#include "support/run_main_loop_until.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::ObjectPointer;
using platform::linux_desktop::StatusNotifierItem;
namespace names = platform::linux_desktop::dbus_names;

constexpr char kAyatanaBusName[] = "org.ayatana.indicator.application";
constexpr char kAyatanaObjectPath[] = "/org/ayatana/indicator/application/service";
constexpr char kAyatanaInterface[] = "org.ayatana.indicator.application.service";

// One entry of ayatana's GetApplications: what its panel plugin draws.
struct ShownApplication {
  std::string iconName;
  std::string busName;
  std::string menuPath;
  std::string iconThemePath;
  std::string label;
  std::string guide;
};

class StatusNotifierItemTest : public ::testing::Test {
 protected:
  std::vector<std::string> registeredItems() {
    TestBusClient::Reply reply =
        panel.property(names::status_notifier_watcher::kBusName, names::status_notifier_watcher::kObjectPath,
                       names::status_notifier_watcher::kInterface, "RegisteredStatusNotifierItems");
    std::vector<std::string> items;
    if (!reply.ok()) return items;
    gsize count = 0;
    const gchar** strings = g_variant_get_strv(reply.value.get(), &count);
    items.assign(strings, strings + count);
    g_free(strings);
    return items;
  }

  bool isRegistered(const StatusNotifierItem& item) {
    std::vector<std::string> items = registeredItems();
    return std::find(items.begin(), items.end(), item.busName() + names::status_notifier_item::kObjectPath) !=
           items.end();
  }

  std::optional<ShownApplication> shownApplication(const StatusNotifierItem& item) {
    TestBusClient::Reply reply =
        panel.call(kAyatanaBusName, kAyatanaObjectPath, kAyatanaInterface, "GetApplications", nullptr);
    if (!reply.ok()) return std::nullopt;
    GVariantIter* applications = nullptr;
    g_variant_get(reply.value.get(), "(a(sisossssss))", &applications);
    std::optional<ShownApplication> found;
    const gchar *iconName, *busName, *menuPath, *themePath, *label, *guide;
    while (g_variant_iter_loop(applications, "(&si&s&o&s&s&s&s&s&s)", &iconName, nullptr, &busName, &menuPath,
                               &themePath, &label, &guide, nullptr, nullptr, nullptr)) {
      if (busName == item.busName()) found = ShownApplication{iconName, busName, menuPath, themePath, label, guide};
    }
    g_variant_iter_free(applications);
    return found;
  }

  bool showsLabel(const StatusNotifierItem& item, const std::string& label) {
    std::optional<ShownApplication> shown = shownApplication(item);
    return shown && shown->label == label;
  }

  bool nameHasOwner(const std::string& name) {
    TestBusClient::Reply reply = panel.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "NameHasOwner", g_variant_new("(s)", name.c_str()));
    gboolean owned = FALSE;
    if (reply.ok()) g_variant_get(reply.value.get(), "(b)", &owned);
    return owned;
  }

  // The item answers by its name only once the bus has granted it.
  bool ownsItsName(const StatusNotifierItem& item) {
    return pollWithMainLoop([&] { return nameHasOwner(item.busName()); }, std::chrono::seconds(5));
  }

  TestBusClient::Reply callItem(const StatusNotifierItem& item, const char* method, GVariant* parameters) {
    return panel.call(item.busName(), names::status_notifier_item::kObjectPath, names::status_notifier_item::kInterface,
                      method, parameters);
  }

  PrivateSessionBus bus;
  ObjectPointer<GDBusConnection> itemConnection = bus.connect();
  TestBusClient panel{bus.connect()};
};

TEST_F(StatusNotifierItemTest, TheRealWatcherListsTheItemAndShowsEachNewLabel) {
  ASSERT_TRUE(bus.startWatcher());
  StatusNotifierItem item(itemConnection.get(), "/icons/of/quillbar");
  item.setText("Fetching price...");
  ASSERT_TRUE(pollWithMainLoop([&] { return showsLabel(item, "Fetching price..."); }, 5s));
  EXPECT_TRUE(isRegistered(item));

  // The watcher reads a new label only from XAyatanaNewLabel.
  item.setText("Quillar: $1_234.50");
  ASSERT_TRUE(pollWithMainLoop([&] { return showsLabel(item, "Quillar: $1_234.50"); }, 5s));
  ShownApplication shown = *shownApplication(item);
  EXPECT_EQ(shown.guide, "Quillar: $00,000.00");
  EXPECT_EQ(shown.iconName, "quillbar");
  EXPECT_EQ(shown.iconThemePath, "/icons/of/quillbar");
  EXPECT_EQ(shown.menuPath, "/MenuBar");
}

TEST_F(StatusNotifierItemTest, RegistersWhenAWatcherAppearsAfterIt) {
  StatusNotifierItem item(itemConnection.get(), "");
  item.setText("Quillar: $9.99");
  ASSERT_TRUE(ownsItsName(item));
  ASSERT_TRUE(bus.startWatcher());
  EXPECT_TRUE(pollWithMainLoop([&] { return showsLabel(item, "Quillar: $9.99"); }, 5s));
}

TEST_F(StatusNotifierItemTest, IsRegisteredAgainWithinTwoSecondsOfAWatcherRestart) {
  ASSERT_TRUE(bus.startWatcher());
  StatusNotifierItem item(itemConnection.get(), "");
  item.setText("Quillar: $1.00");
  ASSERT_TRUE(pollWithMainLoop([&] { return isRegistered(item); }, 5s));

  bus.stopWatcher();
  ASSERT_TRUE(bus.startWatcher());
  EXPECT_TRUE(pollWithMainLoop([&] { return isRegistered(item); }, 2s));
  EXPECT_TRUE(pollWithMainLoop([&] { return showsLabel(item, "Quillar: $1.00"); }, 2s));
}

TEST_F(StatusNotifierItemTest, SetTextKeepsTheTextExactlyAndAnnouncesLabelTitleAndToolTip) {
  StatusNotifierItem item(itemConnection.get(), "");
  ASSERT_TRUE(ownsItsName(item));
  panel.recordSignals(names::status_notifier_item::kInterface, names::status_notifier_item::kObjectPath);
  EXPECT_EQ(item.text(), std::nullopt);
  for (const char* text : {"Quillar: $1,234.50", "", "  a_b  ", "Ünï €"}) {
    panel.forgetSignals();
    item.setText(text);
    EXPECT_EQ(item.text(), std::optional<std::string>(text));
    ASSERT_TRUE(runMainLoopUntil([&] { return panel.signals().size() == 3; })) << text;
    EXPECT_EQ(panel.signalNames(), (std::vector<std::string>{"XAyatanaNewLabel", "NewTitle", "NewToolTip"}));
    const gchar* label = nullptr;
    const gchar* guide = nullptr;
    g_variant_get(panel.signals()[0].parameters.get(), "(&s&s)", &label, &guide);
    EXPECT_STREQ(label, text);
    EXPECT_STREQ(guide, "Quillar: $00,000.00");
    TestBusClient::Reply title = panel.property(item.busName(), names::status_notifier_item::kObjectPath,
                                                names::status_notifier_item::kInterface, "Title");
    ASSERT_TRUE(title.ok()) << title.errorMessage;
    EXPECT_STREQ(g_variant_get_string(title.value.get(), nullptr), text);
  }
}

TEST_F(StatusNotifierItemTest, ServesEveryPropertyWithItsIntrospectedType) {
  StatusNotifierItem item(itemConnection.get(), "/icons");
  ASSERT_TRUE(ownsItsName(item));
  item.setText("Quillar: $5.00");
  TestBusClient::Reply all =
      panel.call(item.busName(), names::status_notifier_item::kObjectPath, names::freedesktop::kPropertiesInterface,
                 "GetAll", g_variant_new("(s)", names::status_notifier_item::kInterface));
  ASSERT_TRUE(all.ok()) << all.errorMessage;
  GVariant* properties = g_variant_get_child_value(all.value.get(), 0);
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {
      {"Category", "s"},
      {"Id", "s"},
      {"Title", "s"},
      {"Status", "s"},
      {"WindowId", "i"},
      {"IconName", "s"},
      {"IconThemePath", "s"},
      {"IconPixmap", "a(iiay)"},
      {"OverlayIconName", "s"},
      {"AttentionIconName", "s"},
      {"ToolTip", "(sa(iiay)ss)"},
      {"ItemIsMenu", "b"},
      {"Menu", "o"},
      {"XAyatanaLabel", "s"},
      {"XAyatanaLabelGuide", "s"},
      {"XAyatanaOrderingIndex", "u"},
  };
  for (const Case& example : cases) {
    GVariant* value = g_variant_lookup_value(properties, example.name, nullptr);
    ASSERT_NE(value, nullptr) << example.name;
    EXPECT_STREQ(g_variant_get_type_string(value), example.type) << example.name;
    g_variant_unref(value);
  }
  g_variant_unref(properties);
}

TEST_F(StatusNotifierItemTest, OffersNoActivateSoThatALeftClickOpensTheMenu) {
  StatusNotifierItem item(itemConnection.get(), "");
  ASSERT_TRUE(ownsItsName(item));
  TestBusClient::Reply xml = panel.call(item.busName(), names::status_notifier_item::kObjectPath,
                                        "org.freedesktop.DBus.Introspectable", "Introspect", nullptr);
  ASSERT_TRUE(xml.ok()) << xml.errorMessage;
  const gchar* text = nullptr;
  g_variant_get(xml.value.get(), "(&s)", &text);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(text, nullptr);
  ASSERT_NE(node, nullptr);
  GDBusInterfaceInfo* interface = g_dbus_node_info_lookup_interface(node, names::status_notifier_item::kInterface);
  ASSERT_NE(interface, nullptr);
  EXPECT_EQ(g_dbus_interface_info_lookup_method(interface, "Activate"), nullptr);
  g_dbus_node_info_unref(node);

  EXPECT_EQ(callItem(item, "Activate", g_variant_new("(ii)", 1, 2)).errorName,
            "org.freedesktop.DBus.Error.UnknownMethod");
  // The others are there and harmless.
  EXPECT_TRUE(callItem(item, "ContextMenu", g_variant_new("(ii)", 1, 2)).ok());
  EXPECT_TRUE(callItem(item, "SecondaryActivate", g_variant_new("(ii)", 1, 2)).ok());
  EXPECT_TRUE(callItem(item, "Scroll", g_variant_new("(is)", 120, "vertical")).ok());
}

// A watcher of the test's own that records who registered and refuses.
class RefusingWatcher {
 public:
  explicit RefusingWatcher(GDBusConnection* connection) : connection_(connection) {
    static const char xml[] =
        "<node><interface name='org.kde.StatusNotifierWatcher'><method name='RegisterStatusNotifierItem'>"
        "<arg name='service' type='s' direction='in'/></method></interface></node>";
    node_ = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable{onMethodCall, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection, names::status_notifier_watcher::kObjectPath,
                                                      node_->interfaces[0], &vtable, this, nullptr, nullptr);
    owner_ = g_bus_own_name_on_connection(connection, names::status_notifier_watcher::kBusName,
                                          G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
  }
  ~RefusingWatcher() {
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(connection_, registration_);
    g_dbus_node_info_unref(node_);
  }

  std::vector<std::string> registeredNames;
  // The owner of each registered name when the call came, and the caller.
  std::vector<std::pair<std::string, std::string>> ownersAndSenders;

 private:
  static void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* watcher = static_cast<RefusingWatcher*>(self);
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    watcher->registeredNames.emplace_back(service);
    // The bus daemon answers this itself, so a blocking call is safe here.
    GVariant* owner = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
        g_variant_new("(s)", service), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    const gchar* ownerName = "(none)";
    if (owner != nullptr) g_variant_get(owner, "(&s)", &ownerName);
    watcher->ownersAndSenders.emplace_back(ownerName, sender);
    if (owner != nullptr) g_variant_unref(owner);
    g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Refused", "no room in this panel");
  }

  GDBusConnection* connection_;
  GDBusNodeInfo* node_;
  guint registration_;
  guint owner_;
};

TEST_F(StatusNotifierItemTest, RegistersOnlyOnceItOwnsItsNameAndKeepsRunningWhenRefused) {
  RefusingWatcher watcher(panel.connection());
  CapturedStandardError errors;
  StatusNotifierItem item(itemConnection.get(), "");
  ASSERT_TRUE(runMainLoopUntil([&] { return errors.text().find("no room in this panel") != std::string::npos; }));

  ASSERT_EQ(watcher.registeredNames, std::vector<std::string>{item.busName()});
  EXPECT_EQ(watcher.ownersAndSenders[0].first, watcher.ownersAndSenders[0].second);
  EXPECT_EQ(watcher.ownersAndSenders[0].first, g_dbus_connection_get_unique_name(itemConnection.get()));
  EXPECT_EQ(errors.text(),
            "quillbar: the panel did not take the status item: GDBus.Error:org.example.Refused: no room in this "
            "panel\n");
  EXPECT_TRUE(item.busName().starts_with("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-"));

  item.setText("still here");
  TestBusClient::Reply label = panel.property(item.busName(), names::status_notifier_item::kObjectPath,
                                              names::status_notifier_item::kInterface, "XAyatanaLabel");
  ASSERT_TRUE(label.ok()) << label.errorMessage;
  EXPECT_STREQ(g_variant_get_string(label.value.get(), nullptr), "still here");
}

// The name the next item of this process will own: the counter at the end
// goes up by one.
std::string nameAfter(const std::string& busName) {
  std::size_t dash = busName.rfind('-');
  return busName.substr(0, dash + 1) + std::to_string(std::stoi(busName.substr(dash + 1)) + 1);
}

TEST_F(StatusNotifierItemTest, WaitsWithRegisteringUntilATakenNameBecomesItsOwn) {
  std::string taken;
  {
    StatusNotifierItem earlier(itemConnection.get(), "");
    taken = nameAfter(earlier.busName());
  }
  bool squatting = false;
  guint squatter = g_bus_own_name_on_connection(
      panel.connection(), taken.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; }, nullptr, &squatting,
      nullptr);
  ASSERT_TRUE(runMainLoopUntil([&] { return squatting; }));
  RefusingWatcher watcher(panel.connection());
  CapturedStandardError errors;
  StatusNotifierItem item(itemConnection.get(), "");
  ASSERT_EQ(item.busName(), taken);
  ASSERT_TRUE(runMainLoopUntil([&] { return errors.text().find("is not ours") != std::string::npos; }));
  // Time enough for a registration that should not come.
  runMainLoopFor(200ms);
  EXPECT_TRUE(watcher.registeredNames.empty());

  g_bus_unown_name(squatter);
  ASSERT_TRUE(runMainLoopUntil([&] { return !watcher.registeredNames.empty(); }));
  for (const auto& [owner, sender] : watcher.ownersAndSenders) EXPECT_EQ(owner, sender);
}

}  // namespace
}  // namespace quillbar::testing
