/*
 * Runs a StatusNotifierItem on a private session bus and watches it from outside, as a panel
 * would. The item has one connection and the test's client another, and the part of the watcher is
 * played by the real program or by ScriptedWatcher, which can refuse or drop items on demand.
 * Item, scripted watcher and test share one thread, so their bus callbacks run only while a main
 * loop is turning; expectations about them therefore wait with runMainLoopUntil or
 * pollWithMainLoop. Where messages matter, standard error is captured before the item is made.
 */
#include "platform/linux/panel/status_notifier_item.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/dbus_values.h"
#include "support/captured_standard_error.h"
#include "support/case_name.h"
#include "support/private_session_bus.h"
#include "support/run_main_loop_until.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::ObjectPointer;
using platform::linux_desktop::ReregistrationSchedule;
using platform::linux_desktop::StatusNotifierItem;
using platform::linux_desktop::VariantPointer;
namespace names = platform::linux_desktop::dbus_names;
namespace item_names = names::status_notifier_item;
namespace watcher_names = names::status_notifier_watcher;

constexpr char kAyatanaBusName[] = "org.ayatana.indicator.application";
constexpr char kAyatanaObjectPath[] = "/org/ayatana/indicator/application/service";
constexpr char kAyatanaInterface[] = "org.ayatana.indicator.application.service";
// Compared with the whole captured output, newline included, so the line printed a second time
// fails the test just as a wrong word does.
constexpr char kWaitingLine[] =
    "quillbar: waiting for a panel that shows status items (GNOME Shell, for one, needs its AppIndicator "
    "extension)\n";

// One entry of ayatana's GetApplications: what its panel plugin draws.
struct ShownApplication {
  std::string iconName;
  std::string busName;
  std::string menuPath;
  std::string iconThemePath;
  std::string label;
  std::string guide;
};

std::vector<std::string> strings(GVariant* array) {
  gsize count = 0;
  // The array is newly allocated but its strings still belong to the variant, so the list alone is
  // freed, and the strings are copied first to outlive the reply.
  const gchar** list = g_variant_get_strv(array, &count);
  std::vector<std::string> result(list, list + count);
  g_free(list);
  return result;
}

class StatusNotifierItemTest : public ::testing::Test {
 protected:
  std::vector<std::string> registeredItems() {
    TestBusClient::Reply reply = panel.property(watcher_names::kBusName, watcher_names::kObjectPath,
                                                watcher_names::kInterface, watcher_names::kPropertyRegisteredItems);
    // A failed call reads as an empty list. While no watcher is on the bus the item then simply
    // counts as not registered, and polling can go on.
    return reply.ok() ? strings(reply.value.get()) : std::vector<std::string>{};
  }

  // As the real watcher spells an item registered by path: its connection,
  // then the path.
  bool isRegistered() {
    // The match is exact, for example ":1.5" followed directly by the object path. The "@"
    // spelling that ScriptedWatcher uses would not be found, so this serves the tests with the
    // real watcher.
    std::vector<std::string> items = registeredItems();
    return std::find(items.begin(), items.end(), itemName + item_names::kObjectPath) != items.end();
  }

  std::optional<ShownApplication> shownApplication() {
    TestBusClient::Reply reply =
        panel.call(kAyatanaBusName, kAyatanaObjectPath, kAyatanaInterface, "GetApplications", nullptr);
    if (!reply.ok()) return std::nullopt;
    GVariantIter* applications = nullptr;
    // Unpacking an array this way allocates an iterator, which is freed below. The strings read
    // through it are borrowed from the reply and are copied into ShownApplication before the reply
    // goes.
    g_variant_get(reply.value.get(), "(a(sisossssss))", &applications);
    std::optional<ShownApplication> found;
    const gchar *iconName, *busName, *menuPath, *themePath, *label, *guide;
    // Each "&" means a borrowed string, so nothing has to be freed per turn. The null arguments
    // skip the position and the last three strings, but their places in the format must stay, or
    // the later fields would shift.
    while (g_variant_iter_loop(applications, "(&si&s&o&s&s&s&s&s&s)", &iconName, nullptr, &busName, &menuPath,
                               &themePath, &label, &guide, nullptr, nullptr, nullptr)) {
      if (busName == itemName) found = ShownApplication{iconName, busName, menuPath, themePath, label, guide};
    }
    g_variant_iter_free(applications);
    return found;
  }

  bool showsLabel(const std::string& label) {
    std::optional<ShownApplication> shown = shownApplication();
    // Having no entry for the item yet gives false and not a failure, so this can be polled from
    // before the item is registered.
    return shown && shown->label == label;
  }

  TestBusClient::Reply itemProperty(const char* name) {
    return panel.property(itemName, item_names::kObjectPath, item_names::kInterface, name);
  }

  // The item's interface as its Introspect describes it; null (after a
  // failure) when it does not.
  std::shared_ptr<GDBusInterfaceInfo> introspectedInterface() {
    TestBusClient::Reply xml =
        panel.call(itemName, item_names::kObjectPath, names::freedesktop::kIntrospectableInterface,
                   names::freedesktop::kMethodIntrospect, nullptr);
    if (!xml.ok()) {
      ADD_FAILURE() << xml.errorMessage;
      return nullptr;
    }
    // Borrowed from the reply, which lives to the end of the method; the parsed node below no
    // longer depends on it.
    const gchar* text = nullptr;
    g_variant_get(xml.value.get(), "(&s)", &text);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(text, nullptr);
    if (node == nullptr) {
      ADD_FAILURE() << "Introspect gave no XML that reads";
      return nullptr;
    }
    GDBusInterfaceInfo* interface = g_dbus_node_info_lookup_interface(node, item_names::kInterface);
    // The lookup returns a pointer that belongs to the node. Taking a reference before the node is
    // released keeps the interface, with its property and method lists, alive for the caller.
    if (interface != nullptr) g_dbus_interface_info_ref(interface);
    g_dbus_node_info_unref(node);
    if (interface == nullptr) ADD_FAILURE() << "Introspect names no " << item_names::kInterface;
    return std::shared_ptr<GDBusInterfaceInfo>(interface, g_dbus_interface_info_unref);
  }

  TestBusClient::Reply callItem(const char* method, GVariant* parameters) {
    return panel.call(itemName, item_names::kObjectPath, item_names::kInterface, method, parameters);
  }

  // The order of these members matters. The bus must run before anything connects, and the item's
  // name is read from its connection. They are destroyed in reverse, so the bus goes last.
  PrivateSessionBus bus;
  ObjectPointer<GDBusConnection> itemConnection = bus.connect();
  std::string itemName = g_dbus_connection_get_unique_name(itemConnection.get());
  // A connection apart from the item's, so that the panel has another unique name and everything
  // between the two really crosses the bus.
  TestBusClient panel{bus.connect()};
};

TEST_F(StatusNotifierItemTest, TheRealWatcherListsTheItemAndShowsEachNewLabel) {
  ASSERT_TRUE(bus.startWatcher());
  CapturedStandardError errors;
  StatusNotifierItem item(itemConnection.get(), "/icons/of/quillbar");
  item.enterPanel();
  item.setText("Fetching price...");
  ASSERT_TRUE(pollWithMainLoop([&] { return showsLabel("Fetching price..."); }, 5s));
  EXPECT_TRUE(isRegistered()) << ::testing::PrintToString(registeredItems());

  // The watcher reads a new label only from XAyatanaNewLabel.
  item.setText("Quillar: $1_234.50");
  ASSERT_TRUE(pollWithMainLoop([&] { return showsLabel("Quillar: $1_234.50"); }, 5s));
  ShownApplication shown = *shownApplication();
  // The guide is a fixed sample text and not made from the label: the label here has an underscore
  // and other digits, and the guide stays the same.
  EXPECT_EQ(shown.guide, "Quillar: $00,000.00");
  EXPECT_EQ(shown.iconName, "quillbar");
  EXPECT_EQ(shown.iconThemePath, "/icons/of/quillbar");
  EXPECT_EQ(shown.menuPath, "/MenuBar");
  // A panel was there all along: nothing to say.
  EXPECT_EQ(errors.text(), "");
}

TEST_F(StatusNotifierItemTest, SaysOnceThatItWaitsForAPanelAndRegistersWhenOneAppears) {
  CapturedStandardError errors;
  StatusNotifierItem item(itemConnection.get(), "");
  item.enterPanel();
  item.setText("Quillar: $9.99");
  // No watcher has been started yet, so the item finds nobody to register with and says so.
  ASSERT_TRUE(runMainLoopUntil([&] { return !errors.text().empty(); }));
  EXPECT_EQ(errors.text(), kWaitingLine);

  ASSERT_TRUE(bus.startWatcher());
  EXPECT_TRUE(pollWithMainLoop([&] { return showsLabel("Quillar: $9.99"); }, 5s));
  // A panel that goes and comes back is no news.
  bus.stopWatcher();
  // The watcher's second arrival must lead to a registration without another line, so the captured
  // text is still the single one from the start.
  ASSERT_TRUE(bus.startWatcher());
  EXPECT_TRUE(pollWithMainLoop([&] { return isRegistered(); }, 2s));
  EXPECT_EQ(errors.text(), kWaitingLine);
}

TEST_F(StatusNotifierItemTest, IsRegisteredAgainWithinTwoSecondsOfAWatcherRestart) {
  ASSERT_TRUE(bus.startWatcher());
  StatusNotifierItem item(itemConnection.get(), "");
  item.enterPanel();
  item.setText("Quillar: $1.00");
  // The first registration gets a generous five seconds. The limit under test is the two seconds
  // after the restart.
  ASSERT_TRUE(pollWithMainLoop([&] { return isRegistered(); }, 5s));

  bus.stopWatcher();
  ASSERT_TRUE(bus.startWatcher());
  EXPECT_TRUE(pollWithMainLoop([&] { return isRegistered(); }, 2s));
  EXPECT_TRUE(pollWithMainLoop([&] { return showsLabel("Quillar: $1.00"); }, 2s));
}

TEST_F(StatusNotifierItemTest, SetTextKeepsTheTextExactlyAndAnnouncesOnlyWhatChanged) {
  // The item never enters the panel here. Its object answers and sends its signals all the same,
  // so no watcher is needed.
  StatusNotifierItem item(itemConnection.get(), "");
  panel.recordSignals(item_names::kInterface, item_names::kObjectPath);
  panel.recordSignals(names::freedesktop::kPropertiesInterface, item_names::kObjectPath);
  EXPECT_EQ(item.text(), std::nullopt);
  // The order is part of the check, and the positions are used further down: the label's signal is
  // number 0 and PropertiesChanged number 3.
  const std::vector<std::string> everySignal{"XAyatanaNewLabel", "NewTitle", "NewToolTip", "PropertiesChanged"};
  struct Case {
    const char* text;
    std::vector<std::string> signalNames;
  };
  // Each case starts from the text the one before it left, so a repeated line means "set to the
  // same text" and must send nothing. The empty text is a change like any other.
  const Case cases[] = {
      {"Quillar: $1,234.50", everySignal},
      {"Quillar: $1,234.50", {}},
      {"", everySignal},
      {"  a_b  ", everySignal},
      {"Ünï €", everySignal},
      {"Ünï €", {}},
  };
  for (const Case& example : cases) {
    // Clears what the previous case sent, so that the names compared below belong to this text
    // alone.
    panel.forgetSignals();
    item.setText(example.text);
    EXPECT_EQ(item.text(), std::optional<std::string>(example.text));
    // Signals sent before the reply to this arrive before it.
    TestBusClient::Reply title = itemProperty(item_names::kPropertyTitle);
    ASSERT_TRUE(title.ok()) << title.errorMessage;
    // The empty text must come back as an empty title. The program's name stands in only before
    // any text was set.
    EXPECT_STREQ(g_variant_get_string(title.value.get(), nullptr), example.text);
    ASSERT_EQ(panel.signalNames(), example.signalNames) << example.text;
    // Without signals there is nothing to look into, and the indexes below would run past the end
    // of the list.
    if (example.signalNames.empty()) continue;
    const gchar* label = nullptr;
    const gchar* guide = nullptr;
    g_variant_get(panel.signals()[0].parameters.get(), "(&s&s)", &label, &guide);
    EXPECT_STREQ(label, example.text);
    EXPECT_STREQ(guide, "Quillar: $00,000.00");
    // PropertiesChanged carries the interface, a dictionary of changed values and a list of
    // invalidated names. The dictionary must hold the three that depend on the text: title,
    // tooltip and label.
    GVariant* changed = g_variant_get_child_value(panel.signals()[3].parameters.get(), 1);
    EXPECT_EQ(g_variant_n_children(changed), 3u) << example.text;
    g_variant_unref(changed);
  }
}

// The introspection XML in data/dbus and the values served are one list.
TEST_F(StatusNotifierItemTest, ServesEveryIntrospectedPropertyWithItsType) {
  StatusNotifierItem item(itemConnection.get(), "/icons");
  item.setText("Quillar: $5.00");
  TestBusClient::Reply all =
      panel.call(itemName, item_names::kObjectPath, names::freedesktop::kPropertiesInterface,
                 names::freedesktop::kMethodGetAll, g_variant_new("(s)", item_names::kInterface));
  ASSERT_TRUE(all.ok()) << all.errorMessage;
  std::shared_ptr<GDBusInterfaceInfo> interface = introspectedInterface();
  ASSERT_TRUE(interface);
  GVariant* properties = g_variant_get_child_value(all.value.get(), 0);
  std::set<std::string> introspected;
  // GDBus ends this array with a null pointer. The names and signatures belong to the interface,
  // which is held for the whole test.
  for (GDBusPropertyInfo** property = interface->properties; *property != nullptr; ++property) {
    introspected.insert((*property)->name);
    // No type is asked for in the lookup, so a value of the wrong type is still found and the next
    // check reports it as a wrong signature and not as a missing property.
    GVariant* value = g_variant_lookup_value(properties, (*property)->name, nullptr);
    ASSERT_NE(value, nullptr) << (*property)->name;
    EXPECT_STREQ(g_variant_get_type_string(value), (*property)->signature) << (*property)->name;
    g_variant_unref(value);
  }
  // Every introspected name was found among the values, so equal counts mean that nothing is
  // served beyond what the XML lists.
  EXPECT_EQ(introspected.size(), g_variant_n_children(properties));
  // What hosts ask for, the optional icons with their empty values among them.
  for (const char* name :
       {"Category", "Id", "Title", "Status", "WindowId", "IconName", "IconThemePath", "IconPixmap", "OverlayIconName",
        "OverlayIconPixmap", "AttentionIconName", "AttentionIconPixmap", "AttentionMovieName", "ToolTip", "ItemIsMenu",
        "Menu", "XAyatanaLabel", "XAyatanaLabelGuide", "XAyatanaOrderingIndex"}) {
    EXPECT_TRUE(introspected.contains(name)) << name;
  }
  g_variant_unref(properties);
}

TEST_F(StatusNotifierItemTest, OffersNoActivateSoThatALeftClickOpensTheMenu) {
  StatusNotifierItem item(itemConnection.get(), "");
  std::shared_ptr<GDBusInterfaceInfo> interface = introspectedInterface();
  ASSERT_TRUE(interface);
  // Both sides are checked: the description does not offer the method, and the call below is
  // refused as unknown. A host that merely tries it learns the same as one that reads the XML
  // first.
  EXPECT_EQ(g_dbus_interface_info_lookup_method(interface.get(), item_names::kMethodActivate), nullptr);

  EXPECT_EQ(callItem(item_names::kMethodActivate, g_variant_new("(ii)", 1, 2)).errorName,
            names::freedesktop::kErrorUnknownMethod);
  // The others are there and harmless.
  EXPECT_TRUE(callItem(item_names::kMethodContextMenu, g_variant_new("(ii)", 1, 2)).ok());
  EXPECT_TRUE(callItem(item_names::kMethodSecondaryActivate, g_variant_new("(ii)", 1, 2)).ok());
  EXPECT_TRUE(callItem(item_names::kMethodScroll, g_variant_new("(is)", 120, "vertical")).ok());
}

// A watcher of the test's own: it takes or refuses each registration, as
// told, and drops items when told, with the signals GNOME's AppIndicator
// extension sends then.
class ScriptedWatcher {
 public:
  struct Registration {
    // The argument as it was sent. This item sends its object path, so the watcher has to learn
    // the connection from the sender.
    std::string service;
    std::string sender;
    // Taken on the steady clock, because the back-off tests subtract these times and a change of
    // the system clock must not distort the gaps.
    std::chrono::steady_clock::time_point when;
  };

  ScriptedWatcher(GDBusConnection* connection, bool refuse) : connection_(connection), refuse_(refuse) {
    static const char kXml[] =
        "<node><interface name='org.kde.StatusNotifierWatcher'>"
        "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
        "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
        "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
        "</interface></node>";
    node_ = g_dbus_node_info_new_for_xml(kXml, nullptr);
    static const GDBusInterfaceVTable kVtable{onMethodCall, onGetProperty, nullptr, {}};
    // The object is exported before the name is requested. An item that sees the name appear may
    // call at once, and by then there has to be something to answer it.
    registration_ = g_dbus_connection_register_object(connection, watcher_names::kObjectPath, node_->interfaces[0],
                                                      &kVtable, this, nullptr, nullptr);
    owner_ = g_bus_own_name_on_connection(
        connection, watcher_names::kBusName, G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer owned) { *static_cast<bool*>(owned) = true; }, nullptr, &owned_,
        nullptr);
    // On the bus before any item looks for it, as a panel that was there first.
    EXPECT_TRUE(runMainLoopUntil([this] { return owned_; }));
  }
  ~ScriptedWatcher() {
    // Giving up the name is what tells items that this watcher has gone. The connection is
    // borrowed and stays open, so everything put on it has to be taken off here.
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(connection_, registration_);
    g_dbus_node_info_unref(node_);
  }

  const std::vector<Registration>& registrations() const { return registrations_; }

  // Drops every item, then says so: first with the list, then with the
  // signal, each naming the item as this watcher spells it.
  void dropItems(bool tellBySignal, bool tellByList) {
    std::vector<std::string> dropped;
    // The list is emptied before anything is sent, so an item that reads the property in answer to
    // a signal already finds itself missing.
    dropped.swap(listed_);
    if (tellByList) {
      GVariantBuilder changed;
      g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&changed, "{sv}", watcher_names::kPropertyRegisteredItems, g_variant_new_strv(nullptr, 0));
      // The builder is used up by this call, and the null stands for an empty list of invalidated
      // names.
      g_dbus_connection_emit_signal(connection_, nullptr, watcher_names::kObjectPath,
                                    names::freedesktop::kPropertiesInterface,
                                    names::freedesktop::kSignalPropertiesChanged,
                                    g_variant_new("(sa{sv}as)", watcher_names::kInterface, &changed, nullptr), nullptr);
    }
    if (!tellBySignal) return;
    for (const std::string& entry : dropped) unregistered(entry);
  }

  // Sends the signal for any spelling and leaves listed_ alone, so a test can also report items
  // that this watcher never had.
  void unregistered(const std::string& entry) {
    g_dbus_connection_emit_signal(connection_, nullptr, watcher_names::kObjectPath, watcher_names::kInterface,
                                  watcher_names::kSignalItemUnregistered, g_variant_new("(s)", entry.c_str()), nullptr);
  }

 private:
  static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* watcher = static_cast<ScriptedWatcher*>(self);
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    // Noted before the decision to refuse, so registrations() counts attempts and not successes.
    // The back-off tests rely on that.
    watcher->registrations_.push_back({service, sender, std::chrono::steady_clock::now()});
    if (watcher->refuse_) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Refused", "no room in this panel");
      return;
    }
    // Spelled with "@", for example ":1.5@/StatusNotifierItem", while the real watcher puts the
    // path directly after the name. Between them the tests cover both forms.
    watcher->listed_.push_back(std::string(sender) + "@" + service);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                                 gpointer self) {
    std::vector<const char*> entries;
    // There is one property in the XML, so its name is not looked at. The pointers borrow from
    // listed_ just until the variant has copied the strings.
    for (const std::string& entry : static_cast<ScriptedWatcher*>(self)->listed_) entries.push_back(entry.c_str());
    return g_variant_new_strv(entries.data(), static_cast<gssize>(entries.size()));
  }

  GDBusConnection* connection_;
  bool refuse_;
  GDBusNodeInfo* node_;
  guint registration_;
  guint owner_;
  // Set once by the callback when the bus grants the name; the constructor waits for it.
  bool owned_ = false;
  std::vector<Registration> registrations_;
  // The items taken and not yet dropped, in this watcher's spelling. Refused ones never get in
  // here.
  std::vector<std::string> listed_;
};

bool nameHasOwner(TestBusClient& client, const std::string& name) {
  TestBusClient::Reply reply =
      client.call(names::freedesktop::kBusName, names::freedesktop::kObjectPath, names::freedesktop::kInterface,
                  names::freedesktop::kMethodNameHasOwner, g_variant_new("(s)", name.c_str()));
  // A gboolean and not a bool, since GLib writes a whole int through the pointer. A failed call
  // leaves it FALSE and so reads as "no owner".
  gboolean owned = FALSE;
  if (reply.ok()) g_variant_get(reply.value.get(), "(b)", &owned);
  return owned;
}

TEST_F(StatusNotifierItemTest, RegistersByObjectPathOnItsOwnConnectionAndOwnsItsNameForTools) {
  ScriptedWatcher watcher(panel.connection(), false);
  StatusNotifierItem item(itemConnection.get(), "");
  item.enterPanel();
  ASSERT_TRUE(runMainLoopUntil([&] { return !watcher.registrations().empty(); }));
  EXPECT_EQ(watcher.registrations()[0].service, item_names::kObjectPath);
  EXPECT_EQ(watcher.registrations()[0].sender, itemName);
  // The name holds the process id and then a counter, so several items in one process do not ask
  // for the same name.
  EXPECT_TRUE(item.busName().starts_with("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-"));
  EXPECT_TRUE(pollWithMainLoop([&] { return nameHasOwner(panel, item.busName()); }, 5s));
}

// Whoever asks finds the item before it is in the panel: that is how
// another start of quillbar tells that one is up.
TEST_F(StatusNotifierItemTest, AnswersOnTheBusBeforeItEntersThePanelAndTakesNoNameTillThen) {
  ScriptedWatcher watcher(panel.connection(), false);
  StatusNotifierItem item(itemConnection.get(), "");
  // Anything it sent on being made has reached the bus before this answer.
  TestBusClient::Reply id = itemProperty(item_names::kPropertyId);
  ASSERT_TRUE(id.ok()) << id.errorMessage;
  EXPECT_STREQ(g_variant_get_string(id.value.get(), nullptr), "quillbar");
  EXPECT_TRUE(watcher.registrations().empty());
  EXPECT_FALSE(nameHasOwner(panel, item.busName()));

  // The second call must change nothing. The wait further down gives a second registration time to
  // arrive before they are counted.
  item.enterPanel();
  item.enterPanel();
  ASSERT_TRUE(runMainLoopUntil([&] { return !watcher.registrations().empty(); }));
  EXPECT_TRUE(pollWithMainLoop([&] { return nameHasOwner(panel, item.busName()); }, 5s));
  runMainLoopFor(100ms);
  EXPECT_EQ(watcher.registrations().size(), 1u) << "entered twice";
}

TEST_F(StatusNotifierItemTest, GivesItsNameBackWhenItGoesAndSaysNothingWhenTheBusWentFirst) {
  ScriptedWatcher watcher(panel.connection(), false);
  std::string name;
  {
    // The block ends the item's life while its connection stays open, so it is the item that has
    // to give the name back; the bus would otherwise do so only when the connection closes.
    StatusNotifierItem item(itemConnection.get(), "");
    item.enterPanel();
    name = item.busName();
    ASSERT_TRUE(pollWithMainLoop([&] { return nameHasOwner(panel, name); }, 5s));
  }
  EXPECT_TRUE(pollWithMainLoop([&] { return !nameHasOwner(panel, name); }, 5s));

  // As when quillbar leaves the bus before its item goes.
  ObjectPointer<GDBusConnection> leaving = bus.connect();
  CapturedStandardError errors;
  auto item = std::make_unique<StatusNotifierItem>(leaving.get(), "");
  item->enterPanel();
  ASSERT_TRUE(pollWithMainLoop([&] { return nameHasOwner(panel, item->busName()); }, 5s));
  const std::string leavingName = g_dbus_connection_get_unique_name(leaving.get());
  // The first item's registration is in the same list, so waiting for a non-empty list would end
  // too early. The sender tells the two apart.
  ASSERT_TRUE(runMainLoopUntil([&] {
    const auto& registrations = watcher.registrations();
    return std::any_of(registrations.begin(), registrations.end(),
                       [&](const ScriptedWatcher::Registration& each) { return each.sender == leavingName; });
  }));
  // The connection is closed while the item still exists. Its destructor then works on a dead
  // connection and must not complain on standard error.
  ASSERT_TRUE(g_dbus_connection_close_sync(leaving.get(), nullptr, nullptr));
  item.reset();
  runMainLoopFor(100ms);
  EXPECT_EQ(errors.text(), "");
}

// The name the next item of this process will ask for: the counter at the
// end goes up by one.
std::string nameAfter(const std::string& busName) {
  // The last dash is the right one, as the process id stands between dashes too: a name ending in
  // "-4242-7" becomes one ending in "-4242-8".
  std::size_t dash = busName.rfind('-');
  return busName.substr(0, dash + 1) + std::to_string(std::stoi(busName.substr(dash + 1)) + 1);
}

TEST_F(StatusNotifierItemTest, ANameHeldByAnotherDoesNotKeepTheItemFromThePanel) {
  std::string taken;
  {
    // Made only to read the counter, and gone again before the real item is built. It never enters
    // the panel, so it asks for no name.
    StatusNotifierItem earlier(itemConnection.get(), "");
    taken = nameAfter(earlier.busName());
  }
  bool squatting = false;
  guint squatter = g_bus_own_name_on_connection(
      panel.connection(), taken.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; }, nullptr, &squatting,
      nullptr);
  ASSERT_TRUE(runMainLoopUntil([&] { return squatting; }));
  ScriptedWatcher watcher(panel.connection(), false);
  CapturedStandardError errors;
  StatusNotifierItem item(itemConnection.get(), "");
  item.enterPanel();
  // Makes sure the predicted name was right. If another item had moved the counter on, the name
  // would be free and the test would prove nothing.
  ASSERT_EQ(item.busName(), taken);
  EXPECT_TRUE(runMainLoopUntil([&] { return watcher.registrations().size() == 1; }));
  EXPECT_EQ(watcher.registrations()[0].sender, itemName);
  EXPECT_EQ(errors.text(), "");
  g_bus_unown_name(squatter);
}

// The labels in the item's PropertiesChanged signals recorded so far.
std::vector<std::string> labelsAnnounced(const TestBusClient& client) {
  std::vector<std::string> labels;
  for (const TestBusClient::Signal& each : client.signals()) {
    // Child 1 is the dictionary in PropertiesChanged alone, so the client must have recorded no
    // other signal. A change without a label is passed over.
    VariantPointer changed(g_variant_get_child_value(each.parameters.get(), 1));
    VariantPointer label(g_variant_lookup_value(changed.get(), item_names::kPropertyLabel, G_VARIANT_TYPE_STRING));
    if (label) labels.emplace_back(g_variant_get_string(label.get(), nullptr));
  }
  return labels;
}

TEST_F(StatusNotifierItemTest, TellsAWatcherThatTookTheItemItsLabelAgainOnceAWhileLater) {
  panel.recordSignals(names::freedesktop::kPropertiesInterface, item_names::kObjectPath);
  {
    // Watcher and item live in a block because the refusing watcher below needs the same bus name,
    // and the next item the same object path.
    ScriptedWatcher watcher(panel.connection(), false);
    StatusNotifierItem item(itemConnection.get(), "");
    item.enterPanel();
    item.setText("Fetching price...");
    ASSERT_TRUE(runMainLoopUntil([&] { return watcher.registrations().size() == 1; }));
    panel.forgetSignals();
    // The current label, whatever it read when the watcher took the item.
    item.setText("Quillar: $3.42");
    // One label comes from setText at once, and the second is the item telling the watcher again.
    // Both read the new text although the watcher took the item under the old one, so the repeat
    // uses the text current at that time.
    ASSERT_TRUE(pollWithMainLoop([&] { return labelsAnnounced(panel).size() == 2; }, 5s));
    EXPECT_EQ(labelsAnnounced(panel), (std::vector<std::string>{"Quillar: $3.42", "Quillar: $3.42"}));
    // Once for each time a watcher takes it.
    runMainLoopFor(2500ms);
    EXPECT_EQ(labelsAnnounced(panel).size(), 2u);
  }
  // A watcher that did not take it hears nothing more.
  panel.forgetSignals();
  ScriptedWatcher refusing(panel.connection(), true);
  CapturedStandardError errors;
  // With a first delay of ten minutes no second attempt falls into the test. The item has no text
  // set either, so any label recorded would have to come from the repeat meant for a watcher that
  // took it.
  StatusNotifierItem item(itemConnection.get(), "", ReregistrationSchedule{10min, 1, 10min});
  item.enterPanel();
  ASSERT_TRUE(runMainLoopUntil([&] { return refusing.registrations().size() == 1; }));
  runMainLoopFor(2500ms);
  EXPECT_EQ(labelsAnnounced(panel), std::vector<std::string>{});
}

// The gaps between registrations, each at least the one the schedule asks.
void expectBackOff(const std::vector<ScriptedWatcher::Registration>& registrations,
                   std::chrono::milliseconds firstDelay) {
  std::chrono::milliseconds delay = firstDelay;
  // The expected gap doubles on every turn: from 20 ms it goes to 40 and then 80. Only a lower
  // bound is checked, as a busy machine may be late but the item must never be early. With fewer
  // than two registrations there is no gap to check.
  for (std::size_t index = 1; index < registrations.size(); ++index, delay *= 2) {
    EXPECT_GE(registrations[index].when - registrations[index - 1].when, delay) << "registration " << index;
  }
}

TEST_F(StatusNotifierItemTest, AsksARefusingWatcherAgainOnABackOffAFewTimesAndSaysSoTwice) {
  ScriptedWatcher watcher(panel.connection(), true);
  CapturedStandardError errors;
  // Three repeats after the first attempt make four registrations, with waits of 20, 40 and 80 ms
  // between them. The last value, the time a registration must hold to restore the allowance, is
  // far longer than the test.
  const ReregistrationSchedule schedule{20ms, 3, 10min};
  StatusNotifierItem item(itemConnection.get(), "", schedule);
  item.enterPanel();
  ASSERT_TRUE(runMainLoopUntil([&] { return watcher.registrations().size() == 4; }));
  ASSERT_TRUE(runMainLoopUntil([&] { return errors.text().find("did not keep") != std::string::npos; }));
  // The next one would come 160 ms after the last.
  runMainLoopFor(400ms);
  EXPECT_EQ(watcher.registrations().size(), 4u);
  expectBackOff(watcher.registrations(), schedule.firstDelay);
  // Four refusals lead to a single line with the panel's reason, and giving up adds the second.
  // The comparison is exact, so a line per refusal would fail.
  EXPECT_EQ(errors.text(),
            "quillbar: the panel did not take the status item: GDBus.Error:org.example.Refused: no room in this "
            "panel\n"
            "quillbar: the panel did not keep the status item; it is registered again when the panel restarts\n");

  // Having given up on the watcher, the item must still take texts and answer for them on the bus.
  item.setText("still here");
  TestBusClient::Reply label = itemProperty(item_names::kPropertyLabel);
  ASSERT_TRUE(label.ok()) << label.errorMessage;
  EXPECT_STREQ(g_variant_get_string(label.value.get(), nullptr), "still here");
}

struct DropCase {
  const char* description;
  // Watchers announce a drop by the signal, by the changed list or by both, so each way is tried
  // alone and then together.
  bool bySignal;
  bool byList;
};

class WatcherDrops : public StatusNotifierItemTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(WatcherDrops, TheItemIsRegisteredAgainUpToTheLimit) {
  ScriptedWatcher watcher(panel.connection(), false);
  CapturedStandardError errors;
  const ReregistrationSchedule schedule{20ms, 2, 10min};
  StatusNotifierItem item(itemConnection.get(), "", schedule);
  item.enterPanel();
  // Two repeats are allowed, so the watcher takes the item three times and drops it each time. The
  // third drop finds the allowance spent and brings the message instead of a fourth registration.
  // Told both ways, the count must be the same: two reports of one drop may not use up two
  // repeats.
  for (std::size_t registrations = 1; registrations <= 3; ++registrations) {
    // The watcher has answered by now, and its answer reaches the item
    // before anything it sends after it.
    ASSERT_TRUE(runMainLoopUntil([&] { return watcher.registrations().size() == registrations; }));
    watcher.dropItems(GetParam().bySignal, GetParam().byList);
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return !errors.text().empty(); }));
  // The next wait in the series would be 80 ms, so 200 ms is enough for a fourth registration to
  // show up.
  runMainLoopFor(200ms);
  EXPECT_EQ(watcher.registrations().size(), 3u);
  expectBackOff(watcher.registrations(), schedule.firstDelay);
  EXPECT_EQ(errors.text(),
            "quillbar: the panel did not keep the status item; it is registered again when the panel restarts\n");
}

INSTANTIATE_TEST_SUITE_P(Drops, WatcherDrops,
                         ::testing::Values(DropCase{"told by signal", true, false},
                                           DropCase{"told by the list", false, true},
                                           DropCase{"told both ways", true, true}),
                         DescribedCaseName{});

TEST_F(StatusNotifierItemTest, AnotherItemLeavingIsNoCauseToRegisterAgain) {
  ScriptedWatcher watcher(panel.connection(), false);
  StatusNotifierItem item(itemConnection.get(), "", ReregistrationSchedule{20ms, 5, 10min});
  item.enterPanel();
  ASSERT_TRUE(runMainLoopUntil([&] { return watcher.registrations().size() == 1; }));
  // Three near misses: a longer connection name that begins with this one, as ":1.50" does with
  // ":1.5"; the right connection with another path; and a bare connection name without a path.
  for (const std::string& other : {itemName + "0@/StatusNotifierItem", itemName + "@/Other", std::string(":1.1")}) {
    watcher.unregistered(other);
  }
  // Ten times the first delay, with five repeats to spend, so a wrong match would show as a second
  // registration.
  runMainLoopFor(200ms);
  EXPECT_EQ(watcher.registrations().size(), 1u);
}

TEST_F(StatusNotifierItemTest, ARegistrationThatHeldEarnsTheWholeAllowanceBack) {
  ScriptedWatcher watcher(panel.connection(), false);
  CapturedStandardError errors;
  // One repeat is allowed, and 100 ms of holding restores it. Each round below holds for 150 ms
  // before the drop, so three drops lead to four registrations. Without the restoring it would end
  // at two, with a message.
  StatusNotifierItem item(itemConnection.get(), "", ReregistrationSchedule{20ms, 1, 100ms});
  item.enterPanel();
  for (std::size_t registrations = 1; registrations <= 3; ++registrations) {
    ASSERT_TRUE(runMainLoopUntil([&] { return watcher.registrations().size() == registrations; }));
    runMainLoopFor(150ms);
    watcher.dropItems(true, false);
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return watcher.registrations().size() == 4; }));
  EXPECT_EQ(errors.text(), "");
}

}  // namespace
}  // namespace quillbar::testing
