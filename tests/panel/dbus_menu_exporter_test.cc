#include "platform/linux/panel/dbus_menu_exporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/panel/dbus_names.h"
#include "support/private_session_bus.h"
#include "support/run_main_loop_until.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::Menu;
using platform::MenuEntry;
using platform::linux_desktop::DbusMenuExporter;
using platform::linux_desktop::ObjectPointer;
namespace names = platform::linux_desktop::dbus_names;

std::string printed(GVariant* variant) {
  gchar* text = g_variant_print(variant, FALSE);
  std::string result = text;
  g_free(text);
  return result;
}

// What a GTK menu shows for a label: "__" is an underscore, a lone "_" only
// marks the mnemonic.
std::string shownText(const std::string& label) {
  std::string shown;
  for (std::size_t at = 0; at < label.size(); ++at) {
    if (label[at] != '_') {
      shown += label[at];
    } else if (at + 1 < label.size() && label[at + 1] == '_') {
      shown += '_';
      ++at;
    }
  }
  return shown;
}

// The rows of dbusmenu-dumper's output below the root: "id label" for an
// entry, "id ---" for a separator.
std::vector<std::string> dumpedRows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    auto value = [&line](const char* key) -> std::optional<std::string> {
      std::string prefix = std::string("\"") + key + "\": ";
      std::size_t at = line.find(prefix);
      if (at == std::string::npos) return std::nullopt;
      std::string text = line.substr(at + prefix.size());
      if (!text.empty() && text.back() == ',') text.pop_back();
      if (text.size() >= 2 && text.front() == '\'') text = text.substr(1, text.size() - 2);
      return text;
    };
    if (auto id = value("id"); id && *id != "0") rows.push_back(*id);
    if (auto label = value("label"); label && !rows.empty()) rows.back() += " " + shownText(*label);
    if (auto type = value("type"); type == "separator" && !rows.empty()) rows.back() += " ---";
  }
  return rows;
}

std::string row(const std::shared_ptr<MenuEntry>& entry) { return std::to_string(entry->id()) + " " + entry->title(); }

class DbusMenuExporterTest : public ::testing::Test {
 protected:
  TestBusClient::Reply callMenu(const char* method, GVariant* parameters) {
    return panel.call(exporterName, names::dbusmenu::kObjectPath, names::dbusmenu::kInterface, method, parameters);
  }

  // GetLayout of everything: the revision and the layout as text.
  std::pair<std::uint32_t, std::string> layout() {
    TestBusClient::Reply reply = callMenu("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    EXPECT_TRUE(reply.ok()) << reply.errorMessage;
    if (!reply.ok()) return {0, ""};
    std::uint32_t revision = 0;
    GVariant* tree = nullptr;
    g_variant_get(reply.value.get(), "(u@(ia{sv}av))", &revision, &tree);
    std::string text = printed(tree);
    g_variant_unref(tree);
    return {revision, text};
  }

  std::vector<std::uint32_t> layoutUpdatedRevisions() const {
    std::vector<std::uint32_t> revisions;
    for (const TestBusClient::Signal& signal : panel.signals()) {
      if (signal.name != names::dbusmenu::kSignalLayoutUpdated) continue;
      std::uint32_t revision = 0;
      gint32 parent = -1;
      g_variant_get(signal.parameters.get(), "(ui)", &revision, &parent);
      EXPECT_EQ(parent, 0);
      revisions.push_back(revision);
    }
    return revisions;
  }

  // Runs the real menu client, as a panel reads the menu, and returns what
  // it prints.
  std::string dumpMenu() {
    ObjectPointer<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE));
    bus.prepareLauncher(launcher.get());
    std::string nameArgument = "--dbus-name=" + exporterName;
    std::string objectArgument = std::string("--dbus-object=") + names::dbusmenu::kObjectPath;
    const gchar* argv[] = {"/usr/libexec/dbusmenu-dumper", nameArgument.c_str(), objectArgument.c_str(), nullptr};
    GError* error = nullptr;
    ObjectPointer<GSubprocess> dumper(g_subprocess_launcher_spawnv(launcher.get(), argv, &error));
    if (!dumper) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return "";
    }
    struct Output {
      bool done = false;
      std::string text;
    } output;
    g_subprocess_communicate_utf8_async(
        dumper.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* finished = static_cast<Output*>(data);
          gchar* text = nullptr;
          g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &text, nullptr, nullptr);
          finished->text = text != nullptr ? text : "";
          g_free(text);
          finished->done = true;
        },
        &output);
    // The dumper asks this process's exporter, so the loop must run meanwhile.
    if (!runMainLoopUntil([&] { return output.done; }, 10s)) {
      g_subprocess_force_exit(dumper.get());
      runMainLoopUntil([&] { return output.done; });
      ADD_FAILURE() << "dbusmenu-dumper did not finish";
    }
    return output.text;
  }

  PrivateSessionBus bus;
  ObjectPointer<GDBusConnection> exporterConnection = bus.connect();
  std::string exporterName = g_dbus_connection_get_unique_name(exporterConnection.get());
  DbusMenuExporter exporter{exporterConnection.get(), "/icons/of/quillbar"};
  TestBusClient panel{bus.connect()};
  int chosen = 0;
  std::shared_ptr<MenuEntry> price = std::make_shared<MenuEntry>("0.00001 BTC", nullptr);
  std::shared_ptr<MenuEntry> rank = std::make_shared<MenuEntry>("Rank_1", nullptr);
  std::shared_ptr<MenuEntry> quit = std::make_shared<MenuEntry>("Quit", [this] { ++chosen; });
};

TEST_F(DbusMenuExporterTest, TheRealMenuClientShowsTheRowsWithUnderscoresIntact) {
  auto menu = std::make_shared<Menu>();
  menu->addEntry(price);
  menu->addSeparator();
  menu->addEntry(rank);
  menu->addSeparator();
  menu->addEntry(quit);
  exporter.setMenu(menu);
  std::string separators[] = {std::to_string(std::get<platform::MenuSeparator>(menu->rows()[1]).id),
                              std::to_string(std::get<platform::MenuSeparator>(menu->rows()[3]).id)};
  std::string dump = dumpMenu();
  EXPECT_EQ(dumpedRows(dump), (std::vector<std::string>{row(price), separators[0] + " ---", row(rank),
                                                        separators[1] + " ---", row(quit)}))
      << dump;
  EXPECT_NE(dump.find("\"children-display\": 'submenu'"), std::string::npos) << dump;
}

TEST_F(DbusMenuExporterTest, AClickRunsTheActionLaterOnTheMainLoop) {
  auto menu = std::make_shared<Menu>();
  menu->addEntry(price);
  menu->addSeparator();
  menu->addEntry(quit);
  exporter.setMenu(menu);
  std::string sourceOfAction;
  auto counted = std::make_shared<MenuEntry>("Count", [&] {
    ++chosen;
    const char* name = g_source_get_name(g_main_current_source());
    sourceOfAction = name != nullptr ? name : "";
  });
  menu->addEntry(counted);
  auto clicked = [](std::uint32_t id) {
    return g_variant_new("(isvu)", gint32(id), "clicked", g_variant_new_int32(0), 0u);
  };

  ASSERT_TRUE(callMenu("Event", clicked(counted->id())).ok());
  ASSERT_TRUE(runMainLoopUntil([&] { return chosen == 1; }));
  EXPECT_EQ(sourceOfAction, DbusMenuExporter::kChoiceSourceName);

  struct Case {
    const char* what;
    GVariant* event;
    const char* errorName;
  };
  const Case cases[] = {
      {"an entry without action", clicked(price->id()), ""},
      {"a separator", clicked(std::get<platform::MenuSeparator>(menu->rows()[1]).id), ""},
      {"the root", clicked(0), ""},
      {"a hover", g_variant_new("(isvu)", gint32(quit->id()), "hovered", g_variant_new_int32(0), 0u), ""},
      {"an unknown id", clicked(987654), names::freedesktop::kErrorInvalidArgs},
  };
  for (const Case& example : cases)
    EXPECT_EQ(callMenu("Event", example.event).errorName, example.errorName) << example.what;
  // A click on Quit after them all: its action is the only one that runs.
  ASSERT_TRUE(callMenu("Event", clicked(quit->id())).ok());
  ASSERT_TRUE(runMainLoopUntil([&] { return chosen == 2; }));
}

TEST_F(DbusMenuExporterTest, AnActionMayReplaceTheMenuAndTheOldOneIsLetGo) {
  auto first = std::make_shared<Menu>();
  std::weak_ptr<Menu> firstMenu = first;
  auto rebuilt = std::make_shared<MenuEntry>("Rebuilt", nullptr);
  first->addEntry(std::make_shared<MenuEntry>("Rebuild", [&] {
    ++chosen;
    auto second = std::make_shared<Menu>();
    second->addEntry(rebuilt);
    exporter.setMenu(second);
  }));
  std::uint32_t rebuildId = std::get<std::shared_ptr<MenuEntry>>(first->rows()[0])->id();
  exporter.setMenu(std::move(first));

  ASSERT_TRUE(
      callMenu("Event", g_variant_new("(isvu)", gint32(rebuildId), "clicked", g_variant_new_int32(0), 0u)).ok());
  ASSERT_TRUE(runMainLoopUntil([&] { return chosen == 1; }));
  EXPECT_TRUE(firstMenu.expired());
  EXPECT_EQ(layout().second, "(0, {'children-display': <'submenu'>}, [<(" + std::to_string(rebuilt->id()) +
                                 ", {'label': <'Rebuilt'>}, @av [])>])");
}

TEST_F(DbusMenuExporterTest, SeveralChangesInOneTurnAreOneLayoutUpdatedWithTheRevisionGetLayoutReports) {
  panel.recordSignals(names::dbusmenu::kInterface, names::dbusmenu::kObjectPath);
  auto menu = std::make_shared<Menu>();
  menu->addEntry(price);
  exporter.setMenu(menu);
  menu->addSeparator();
  menu->addEntry(rank);
  price->setTitle("0.00002 BTC");
  ASSERT_TRUE(runMainLoopUntil([&] { return !layoutUpdatedRevisions().empty(); }));
  // Signals sent before GetLayout's reply arrive before it.
  auto [revision, tree] = layout();
  EXPECT_EQ(layoutUpdatedRevisions(), std::vector<std::uint32_t>{revision});
  EXPECT_NE(tree.find("0.00002 BTC"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Rank__1"), std::string::npos) << tree;

  rank->setTitle("Rank: 2");
  quit->setTitle("Quit now");  // in no menu: no news
  menu->addEntry(quit);
  ASSERT_TRUE(runMainLoopUntil([&] { return layoutUpdatedRevisions().size() == 2; }));
  auto [nextRevision, nextTree] = layout();
  EXPECT_EQ(layoutUpdatedRevisions(), (std::vector<std::uint32_t>{revision, revision + 1}));
  EXPECT_EQ(nextRevision, revision + 1);
  EXPECT_EQ(exporter.revision(), nextRevision);
}

TEST_F(DbusMenuExporterTest, ANewTitleIsAnnouncedForItsItemAsWell) {
  panel.recordSignals(names::dbusmenu::kInterface, names::dbusmenu::kObjectPath);
  auto menu = std::make_shared<Menu>();
  menu->addEntry(price);
  menu->addEntry(rank);
  exporter.setMenu(menu);
  ASSERT_TRUE(runMainLoopUntil([&] { return layoutUpdatedRevisions() == std::vector<std::uint32_t>{1}; }));
  panel.forgetSignals();

  rank->setTitle("Rank_2");
  ASSERT_TRUE(runMainLoopUntil([&] { return panel.signals().size() == 2; }));
  EXPECT_EQ(panel.signalNames(), (std::vector<std::string>{"ItemsPropertiesUpdated", "LayoutUpdated"}));
  EXPECT_EQ(printed(panel.signals()[0].parameters.get()),
            "([(" + std::to_string(rank->id()) + ", {'label': <'Rank__2'>})], [])");
}

TEST_F(DbusMenuExporterTest, AnswersTheOtherMenuMethodsAndProperties) {
  auto menu = std::make_shared<Menu>();
  menu->addEntry(rank);
  menu->addSeparator();
  menu->addEntry(quit);
  exporter.setMenu(menu);
  std::string rankId = std::to_string(rank->id());
  std::string quitId = std::to_string(quit->id());
  auto separatorId = gint32(std::get<platform::MenuSeparator>(menu->rows()[1]).id);
  auto clicked = [](std::string_view id) {
    return g_variant_new("(isvu)", gint32(std::stoi(std::string(id))), "clicked", g_variant_new_int32(0), 0u);
  };
  auto events = [](std::initializer_list<GVariant*> list) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(isvu)"));
    for (GVariant* event : list) g_variant_builder_add_value(&builder, event);
    return g_variant_new("(a(isvu))", &builder);
  };
  const gchar* labelOnly[] = {"label", nullptr};
  struct Case {
    const char* method;
    GVariant* parameters;
    std::string expected;  // the reply as text, or the error name
  };
  const Case cases[] = {
      {"GetGroupProperties",
       g_variant_new("(@ai^as)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0), labelOnly),
       "([(0, {}), (" + rankId + ", {'label': <'Rank__1'>}), (" + std::to_string(separatorId) + ", {}), (" + quitId +
           ", {'label': <'Quit'>})],)"},
      {"GetGroupProperties", g_variant_new_parsed("([%i, 31337], @as [])", gint32(rank->id())),
       "([(" + rankId + ", {'label': <'Rank__1'>})],)"},
      {"GetProperty", g_variant_new("(is)", separatorId, "type"), "(<'separator'>,)"},
      {"GetProperty", g_variant_new("(is)", gint32(rank->id()), "enabled"), "(<true>,)"},
      {"GetProperty", g_variant_new("(is)", 31337, "label"), names::freedesktop::kErrorInvalidArgs},
      {"GetProperty", g_variant_new("(is)", gint32(rank->id()), "no-such"), names::freedesktop::kErrorInvalidArgs},
      {"AboutToShow", g_variant_new("(i)", 0), "(false,)"},
      {"AboutToShow", g_variant_new("(i)", 31337), names::freedesktop::kErrorInvalidArgs},
      {"AboutToShowGroup", g_variant_new_parsed("([0, %i, 31337],)", gint32(quit->id())), "([], [31337])"},
      {"EventGroup", events({clicked(quitId), clicked("31337")}), "([31337],)"},
      {"EventGroup", events({clicked("31337")}), names::freedesktop::kErrorInvalidArgs},
      {"GetLayout", g_variant_new("(ii@as)", 31337, -1, g_variant_new_strv(nullptr, 0)),
       names::freedesktop::kErrorInvalidArgs},
      {"GetLayout", g_variant_new("(ii^as)", gint32(quit->id()), -1, labelOnly),
       "(1, (" + quitId + ", {'label': <'Quit'>}, []))"},
  };
  ASSERT_TRUE(runMainLoopUntil([&] { return exporter.revision() == 1; }));
  for (const Case& example : cases) {
    TestBusClient::Reply reply = callMenu(example.method, example.parameters);
    EXPECT_EQ(reply.ok() ? printed(reply.value.get()) : reply.errorName, example.expected) << example.method;
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return chosen == 1; }));  // from the EventGroup with one good id

  struct PropertyCase {
    const char* name;
    const char* expected;
  };
  const PropertyCase properties[] = {
      {"Version", "3"},
      {"TextDirection", "'ltr'"},
      {"Status", "'normal'"},
      {"IconThemePath", "['/icons/of/quillbar']"},
  };
  for (const PropertyCase& example : properties) {
    TestBusClient::Reply reply =
        panel.property(exporterName, names::dbusmenu::kObjectPath, names::dbusmenu::kInterface, example.name);
    EXPECT_EQ(reply.ok() ? printed(reply.value.get()) : reply.errorName, example.expected) << example.name;
  }
}

}  // namespace
}  // namespace quillbar::testing
