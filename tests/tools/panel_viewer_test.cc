// The stand-in panel against an item of the test's own, whose label and menu
// change together at the moment each case picks: in between the panel's
// reads of the two, or after both.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/glib_pointers.h"
#include "support/case_name.h"
#include "support/private_session_bus.h"
#include "support/run_main_loop_until.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::ObjectPointer;
namespace names = platform::linux_desktop::dbus_names;
namespace item_names = names::status_notifier_item;

struct ItemState {
  std::string label;
  std::vector<std::string> rows;
  bool operator==(const ItemState&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const ItemState& state) {
  stream << "label: " << state.label << " | menu:";
  for (const std::string& row : state.rows) stream << " [" << row << "]";
  return stream;
}

// When the item moves on to its next state.
enum class ChangeAt {
  kAfterLabelRead,  // right after answering a read of its label
  kAfterMenuRead,   // right after answering a read of its menu
  kOnRequest,       // only when the test says so
};

constexpr char kItemXml[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <signal name="XAyatanaNewLabel"><arg type="s"/><arg type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
      <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
    </method>
    <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
  </interface>
</node>)xml";

// An item that goes through its states in order, emitting the signals a
// real one does as it changes; each reply is sent before the change that
// follows it, so the order on the bus is as the case names it.
class ScriptedItem {
 public:
  ScriptedItem(ObjectPointer<GDBusConnection> connection, std::vector<ItemState> states, ChangeAt changeAt)
      : connection_(std::move(connection)), states_(std::move(states)), changeAt_(changeAt) {
    node_ = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
    // No get_property: Properties' Get comes to onCall, which answers it
    // before the item changes.
    static const GDBusInterfaceVTable kVtable{onCall, nullptr, nullptr, {}};
    itemObject_ = g_dbus_connection_register_object(connection_.get(), item_names::kObjectPath, node_->interfaces[0],
                                                    &kVtable, this, nullptr, nullptr);
    menuObject_ = g_dbus_connection_register_object(connection_.get(), names::dbusmenu::kObjectPath,
                                                    node_->interfaces[1], &kVtable, this, nullptr, nullptr);
    g_dbus_connection_call(
        connection_.get(), names::status_notifier_watcher::kBusName, names::status_notifier_watcher::kObjectPath,
        names::status_notifier_watcher::kInterface, names::status_notifier_watcher::kMethodRegisterItem,
        g_variant_new("(s)", item_names::kObjectPath), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }
  ~ScriptedItem() {
    g_dbus_connection_unregister_object(connection_.get(), itemObject_);
    g_dbus_connection_unregister_object(connection_.get(), menuObject_);
    g_dbus_node_info_unref(node_);
  }
  ScriptedItem(const ScriptedItem&) = delete;
  ScriptedItem& operator=(const ScriptedItem&) = delete;

  bool atLastState() const { return current_ + 1 == states_.size(); }

  void moveOn() {
    if (atLastState()) return;
    ++current_;
    g_dbus_connection_emit_signal(connection_.get(), nullptr, item_names::kObjectPath, item_names::kInterface,
                                  item_names::kSignalNewLabel,
                                  g_variant_new("(ss)", states_[current_].label.c_str(), ""), nullptr);
    g_dbus_connection_emit_signal(connection_.get(), nullptr, names::dbusmenu::kObjectPath, names::dbusmenu::kInterface,
                                  names::dbusmenu::kSignalLayoutUpdated,
                                  g_variant_new("(ui)", static_cast<guint32>(current_ + 1), 0), nullptr);
  }

 private:
  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<ScriptedItem*>(data);
    if (std::string_view(method) == names::dbusmenu::kMethodGetLayout) {
      g_dbus_method_invocation_return_value(invocation, self->layout());
      if (self->changeAt_ == ChangeAt::kAfterMenuRead) self->moveOn();
      return;
    }
    const gchar* property = nullptr;
    g_variant_get(parameters, "(&s&s)", nullptr, &property);
    if (std::string_view(interfaceName) != names::freedesktop::kPropertiesInterface ||
        std::string_view(method) != names::freedesktop::kMethodGet) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED, "not here");
      return;
    }
    if (std::string_view(property) == item_names::kPropertyMenu) {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(v)", g_variant_new_object_path(names::dbusmenu::kObjectPath)));
      return;
    }
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(v)", g_variant_new_string(self->states_[self->current_].label.c_str())));
    if (self->changeAt_ == ChangeAt::kAfterLabelRead) self->moveOn();
  }

  GVariant* layout() const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    int id = 1;
    for (const std::string& row : states_[current_].rows) {
      GVariantBuilder properties;
      g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&properties, "{sv}", "label", g_variant_new_string(row.c_str()));
      g_variant_builder_add(&children, "v",
                            g_variant_new("(i@a{sv}@av)", id++, g_variant_builder_end(&properties),
                                          g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0)));
    }
    return g_variant_new("(u(i@a{sv}av))", static_cast<guint32>(current_ + 1), 0,
                         g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), &children);
  }

  ObjectPointer<GDBusConnection> connection_;
  std::vector<ItemState> states_;
  ChangeAt changeAt_;
  std::size_t current_ = 0;
  GDBusNodeInfo* node_ = nullptr;
  guint itemObject_ = 0;
  guint menuObject_ = 0;
};

// What the viewer printed, as the states a reader of it sees: a "label:"
// line and the "menu:" rows after it are one state; a lone line or a lone
// menu changes that part of the state before.
std::vector<ItemState> statesShown(const std::string& output) {
  std::vector<ItemState> shown;
  ItemState state;
  bool inMenu = false;
  bool pending = false;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("label: ")) {
      if (pending) shown.push_back(state);
      state.label = line.substr(7);
      pending = true;
      inMenu = false;
    } else if (line == "menu:") {
      if (pending && inMenu) shown.push_back(state);
      state.rows.clear();
      pending = inMenu = true;
    } else if (inMenu && line.starts_with("  ")) {
      state.rows.push_back(line.substr(2));
    }
  }
  if (pending) shown.push_back(state);
  return shown;
}

std::vector<ItemState> priceStates() {
  return {
      {"Fetching price...", {"Developer: Brannoch", "---", "Quit"}},
      {"Quillar: $3.42", {"0.00008123 BTC", "---", "Developer: Brannoch", "---", "Quit"}},
      {"Quillar: $4.56", {"0.00009999 BTC", "---", "Developer: Brannoch", "---", "Quit"}},
      {"Quillar: $4.56", {"0.00010001 BTC", "---", "Developer: Brannoch", "---", "Quit"}},
  };
}

class ViewerProcess {
 public:
  explicit ViewerProcess(const PrivateSessionBus& bus) {
    ObjectPointer<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
    bus.prepareLauncher(launcher.get());
    output_ = bus.directory() / "viewer.out";
    ready_ = bus.directory() / "viewer.ready";
    g_subprocess_launcher_set_stdout_file_path(launcher.get(), output_.c_str());
    const gchar* argv[] = {QUILLBAR_PANEL_VIEWER, "--ready-file", ready_.c_str(), nullptr};
    process_.reset(g_subprocess_launcher_spawnv(launcher.get(), argv, nullptr));
  }
  ~ViewerProcess() {
    if (process_) {
      g_subprocess_send_signal(process_.get(), SIGTERM);
      g_subprocess_wait(process_.get(), nullptr, nullptr);
    }
  }
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  bool ready() const { return std::filesystem::exists(ready_); }
  std::string output() const {
    std::ifstream file(output_);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path output_;
  std::filesystem::path ready_;
  ObjectPointer<GSubprocess> process_;
};

// True when shown holds only states of `had`, in the order the item had
// them, each once.
bool inOrderOf(const std::vector<ItemState>& shown, const std::vector<ItemState>& had) {
  auto next = had.begin();
  for (const ItemState& state : shown) {
    next = std::find(next, had.end(), state);
    if (next == had.end()) return false;
    ++next;
  }
  return true;
}

// A private bus with the viewer serving as its watcher, and the item's
// states; each test starts the item itself, changing when it says.
class PanelViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(viewer_.started());
    ASSERT_TRUE(pollWithMainLoop([&] { return viewer_.ready(); }, 5s));
  }
  std::unique_ptr<ScriptedItem> startItem(ChangeAt changeAt) {
    return std::make_unique<ScriptedItem>(bus_.connect(), states_, changeAt);
  }
  std::vector<ItemState> shown() const { return statesShown(viewer_.output()); }

  PrivateSessionBus bus_;
  ViewerProcess viewer_{bus_};
  const std::vector<ItemState> states_ = priceStates();
};

struct RaceCase {
  const char* description;
  ChangeAt changeAt;
};

class PanelViewerRace : public PanelViewer, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(PanelViewerRace, ShowsOnlyStatesTheItemHadInOrderEndingWithTheLast) {
  std::unique_ptr<ScriptedItem> item = startItem(GetParam().changeAt);
  bool lastShown = pollWithMainLoop(
      [&] {
        std::vector<ItemState> states = shown();
        return item->atLastState() && !states.empty() && states.back() == states_.back();
      },
      5s);
  // A moment more for anything printed late.
  runMainLoopFor(200ms);
  EXPECT_TRUE(lastShown) << viewer_.output();
  EXPECT_TRUE(inOrderOf(shown(), states_)) << viewer_.output();
}

INSTANTIATE_TEST_SUITE_P(ChangeBetweenOrAfterReads, PanelViewerRace,
                         ::testing::Values(RaceCase{"change right after a label read", ChangeAt::kAfterLabelRead},
                                           RaceCase{"change right after a menu read", ChangeAt::kAfterMenuRead}),
                         DescribedCaseName());

// With nothing racing, every state shows, each once, as the item had it,
// the first included: what scripts/run-with-fixture.sh relies on.
TEST_F(PanelViewer, ShowsEveryStateOnceWhenTheItemWaitsForIt) {
  std::unique_ptr<ScriptedItem> item = startItem(ChangeAt::kOnRequest);
  for (std::size_t count = 1; count <= states_.size(); ++count) {
    ASSERT_TRUE(pollWithMainLoop([&] { return shown().size() == count; }, 5s)) << viewer_.output();
    item->moveOn();
  }
  runMainLoopFor(200ms);
  EXPECT_EQ(shown(), states_) << viewer_.output();
}

}  // namespace
}  // namespace quillbar::testing
