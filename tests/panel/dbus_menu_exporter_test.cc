/*
 * Drives the menu exporter over a private session bus: the exporter has one connection and a
 * client in the panel's role another, so calls and signals really cross the bus. In the fixture's
 * tests both ends depend on the default main context, and work gets done only while a test runs
 * that loop. A test typically installs a menu, settles it so that no announcement is pending,
 * notes ids and revision, then changes or clicks something and compares signals, replies and the
 * count of chosen actions. The last test gives the exporter a context of its own to control the
 * order of events.
 */
#include "platform/linux/panel/dbus_menu_exporter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/panel/dbus_names.h"
#include "support/menu_host.h"
#include "support/private_session_bus.h"
#include "support/run_main_loop_until.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::Menu;
using platform::MenuEntry;
using platform::linux_desktop::adoptVariant;
using platform::linux_desktop::DbusMenuExporter;
using platform::linux_desktop::MainContextPointer;
using platform::linux_desktop::ObjectPointer;
using platform::linux_desktop::VariantPointer;
namespace names = platform::linux_desktop::dbus_names;
namespace menu_names = names::dbusmenu;

// Prints without type annotations and copies the text, because GLib's buffer has to be released
// with g_free.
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
      // Steps over the second underscore of a pair, so that it is not taken as the start of
      // another: "Rank__1" gives "Rank_1", and four in a row give two.
      ++at;
    }
  }
  return shown;
}

// The rows of the menu dumper's output below the root: "id label" for an
// entry, "id ---" for a separator.
std::vector<std::string> dumpedRows(const std::string& dump) {
  // Works line by line without parsing the nesting: an id line opens a row, and label or type
  // lines after it are added to the latest row. That relies on the dumper printing an entry's id
  // before its other properties.
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    // Returns what follows the quoted key, without a trailing comma or surrounding single quotes;
    // the line "label": 'Rank_1', yields Rank_1. A line without the key yields nothing.
    auto value = [&line](const char* key) -> std::optional<std::string> {
      std::string prefix = std::string("\"") + key + "\": ";
      std::size_t at = line.find(prefix);
      if (at == std::string::npos) return std::nullopt;
      std::string text = line.substr(at + prefix.size());
      if (!text.empty() && text.back() == ',') text.pop_back();
      if (text.size() >= 2 && text.front() == '\'') text = text.substr(1, text.size() - 2);
      return text;
    };
    // The root has id 0 and gets no row. Its own properties come while the list is still empty,
    // which is why the two lines below check for that.
    if (auto id = value("id"); id && *id != "0") rows.push_back(*id);
    if (auto label = value("label"); label && !rows.empty()) rows.back() += " " + shownText(*label);
    if (auto type = value("type"); type == "separator" && !rows.empty()) rows.back() += " ---";
  }
  return rows;
}

// Builds the arguments of one Event call: id, event type, data and timestamp. The variant is
// floating and is taken over by the call or container it is passed to, so each use needs a new
// one.
GVariant* clicked(std::int32_t id) { return g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u); }

using ShownRow = MenuHost::Row;

class DbusMenuExporterTest : public ::testing::Test {
 protected:
  TestBusClient::Reply callMenu(const char* method, GVariant* parameters) { return host.call(method, parameters); }

  // GetLayout of everything: the revision and the layout as text.
  std::pair<std::uint32_t, std::string> layout() {
    // Parent 0 with depth -1 asks for the whole tree, and an empty list of names for all
    // properties.
    TestBusClient::Reply reply =
        callMenu(menu_names::kMethodGetLayout, g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    // Only an EXPECT can stand here, since a fatal assertion needs a function that returns void.
    // After a failure the caller gets revision 0 and an empty text.
    EXPECT_TRUE(reply.ok()) << reply.errorMessage;
    if (!reply.ok()) return {0, ""};
    std::uint32_t revision = 0;
    GVariant* tree = nullptr;
    // The "@" hands over the subtree as a variant with a reference of its own, released below once
    // it is printed.
    g_variant_get(reply.value.get(), "(u@(ia{sv}av))", &revision, &tree);
    std::string text = printed(tree);
    g_variant_unref(tree);
    return {revision, text};
  }

  std::vector<ShownRow> shownRows() { return host.layout().second; }
  std::int32_t idOf(const std::string& label) { return host.idOf(label); }

  // Collects the revisions in order of arrival from the signals recorded so far. Nothing is
  // recorded before a test calls recordSignals. Each announcement must name 0, the root, as the
  // parent to read again.
  std::vector<std::uint32_t> layoutUpdatedRevisions() const {
    std::vector<std::uint32_t> revisions;
    for (const TestBusClient::Signal& signal : panel.signals()) {
      if (signal.name != menu_names::kSignalLayoutUpdated) continue;
      std::uint32_t revision = 0;
      gint32 parent = -1;
      g_variant_get(signal.parameters.get(), "(ui)", &revision, &parent);
      EXPECT_EQ(parent, 0);
      revisions.push_back(revision);
    }
    return revisions;
  }

  bool aboutToShow() { return host.aboutToShow(); }

  // setMenu leaves its announcement to a later turn of the loop. AboutToShow makes the exporter
  // send it before replying, so afterwards nothing is pending and ids, revision and recorded
  // signals are not disturbed by the installation.
  void showAndSettle(std::shared_ptr<Menu> menu) {
    exporter.setMenu(std::move(menu));
    aboutToShow();
  }

  // Runs the real menu client, as a panel reads the menu, and returns what
  // it prints.
  std::string dumpMenu() {
    ObjectPointer<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE));
    bus.prepareLauncher(launcher.get());
    std::string nameArgument = "--dbus-name=" + exporterName;
    std::string objectArgument = std::string("--dbus-object=") + menu_names::kObjectPath;
    const gchar* argv[] = {QUILLBAR_MENU_DUMPER, nameArgument.c_str(), objectArgument.c_str(), nullptr};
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
          // The error is not asked for; on a failure the text stays null and the result is empty.
          g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &text, nullptr, nullptr);
          finished->text = text != nullptr ? text : "";
          g_free(text);
          finished->done = true;
        },
        &output);
    // The dumper asks this process's exporter, so the loop must run meanwhile.
    if (!runMainLoopUntil([&] { return output.done; }, 10s)) {
      g_subprocess_force_exit(dumper.get());
      // The callback writes into `output` on this stack frame, so the function may not return
      // before it has run, even when the dumper had to be killed.
      runMainLoopUntil([&] { return output.done; });
      ADD_FAILURE() << "the menu dumper did not finish";
    }
    return output.text;
  }

  // The order of these members matters: each is initialized from ones above it and destroyed
  // before them. The bus therefore outlives both connections, and the exporter goes before the
  // connection whose raw pointer it was given.
  PrivateSessionBus bus;
  ObjectPointer<GDBusConnection> exporterConnection = bus.connect();
  std::string exporterName = g_dbus_connection_get_unique_name(exporterConnection.get());
  DbusMenuExporter exporter{exporterConnection.get(), "/icons/of/quillbar"};
  TestBusClient panel{bus.connect()};
  MenuHost host{panel, exporterName};
  // Counts how often the action of `quit` has run; some tests add to it from actions of their own.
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
  showAndSettle(menu);
  std::vector<std::string> expected;
  for (const ShownRow& row : shownRows()) expected.push_back(std::to_string(row.id) + " " + row.label);
  ASSERT_EQ(expected.size(), 5u);
  // On the bus the underscore is doubled, so that a menu does not take it for a mnemonic. Index 2
  // is the rank, after the price and the first separator.
  EXPECT_EQ(expected[2], std::to_string(idOf("Rank__1")) + " Rank__1");
  // The client shows what GetLayout says, with the underscore as typed.
  expected[2] = std::to_string(idOf("Rank__1")) + " Rank_1";
  std::string dump = dumpMenu();
  EXPECT_EQ(dumpedRows(dump), expected) << dump;
  EXPECT_NE(dump.find("\"children-display\": 'submenu'"), std::string::npos) << dump;
}

TEST_F(DbusMenuExporterTest, AClickRunsTheActionLaterOnTheMainLoop) {
  auto menu = std::make_shared<Menu>();
  menu->addEntry(price);
  menu->addSeparator();
  menu->addEntry(quit);
  std::string sourceOfAction;
  auto counted = std::make_shared<MenuEntry>("Count", [&] {
    ++chosen;
    // The source being dispatched while the action runs tells where it was called from: its name
    // must be that of the exporter's deferred choices, not of the handler that answers the D-Bus
    // call.
    const char* name = g_source_get_name(g_main_current_source());
    sourceOfAction = name != nullptr ? name : "";
  });
  menu->addEntry(counted);
  showAndSettle(menu);

  ASSERT_TRUE(callMenu(menu_names::kMethodEvent, clicked(idOf("Count"))).ok());
  ASSERT_TRUE(runMainLoopUntil([&] { return chosen == 1; }));
  EXPECT_EQ(sourceOfAction, DbusMenuExporter::kChoiceSourceName);

  struct Case {
    const char* what;
    GVariant* event;
    const char* errorName;
  };
  // Separators have ids too, but no label to look them up by, so this one is found by its position
  // after the price.
  const std::int32_t separatorId = shownRows()[1].id;
  const Case cases[] = {
      {"an entry without action", clicked(idOf("0.00001 BTC")), ""},
      {"a separator", clicked(separatorId), ""},
      {"the root", clicked(0), ""},
      {"a hover", g_variant_new("(isvu)", idOf("Quit"), "hovered", g_variant_new_int32(0), 0u), ""},
      {"an unknown id", clicked(987654), names::freedesktop::kErrorInvalidArgs},
  };
  // An empty expected error name means that the call succeeds: clicking something without an
  // action, or merely hovering, is accepted and does nothing. Only an id the menu does not hold is
  // refused.
  for (const Case& example : cases)
    EXPECT_EQ(callMenu(menu_names::kMethodEvent, example.event).errorName, example.errorName) << example.what;
  // A click on Quit after them all: its action is the only one that runs.
  ASSERT_TRUE(callMenu(menu_names::kMethodEvent, clicked(idOf("Quit"))).ok());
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
  // Moving the pointer leaves the exporter's side as the only owner of the menu, so firstMenu can
  // tell whether it was released.
  showAndSettle(std::move(first));
  // Read now, because the row can no longer be found by this label once the action has replaced
  // the menu.
  const std::int32_t rebuildId = idOf("Rebuild");

  ASSERT_TRUE(callMenu(menu_names::kMethodEvent, clicked(rebuildId)).ok());
  ASSERT_TRUE(runMainLoopUntil([&] { return chosen == 1; }));
  // The action ran from an entry of the very menu it replaced, so that menu could be released only
  // once nothing needed it any longer.
  EXPECT_TRUE(firstMenu.expired());
  // In the place of an entry, so under its id.
  EXPECT_EQ(layout().second, "(0, {'children-display': <'submenu'>}, [<(" + std::to_string(rebuildId) +
                                 ", {'label': <'Rebuilt'>}, @av [])>])");
}

TEST_F(DbusMenuExporterTest, SeveralChangesInOneTurnAreOneAnnouncementWithTheRevisionGetLayoutReports) {
  // Starts before setMenu, so that the first announcement is counted as well.
  panel.recordSignals(menu_names::kInterface, menu_names::kObjectPath);
  auto menu = std::make_shared<Menu>();
  menu->addEntry(price);
  // The loop does not turn between here and the wait below, so the new menu, the two added rows
  // and the new title are all pending together.
  exporter.setMenu(menu);
  menu->addSeparator();
  menu->addEntry(rank);
  price->setTitle("0.00002 BTC");
  ASSERT_TRUE(runMainLoopUntil([&] { return !layoutUpdatedRevisions().empty(); }));
  // Signals sent before GetLayout's reply arrive before it.
  auto [revision, tree] = layout();
  EXPECT_EQ(layoutUpdatedRevisions(), std::vector<std::uint32_t>{revision});
  EXPECT_EQ(panel.signalNames(), std::vector<std::string>{"LayoutUpdated"});
  EXPECT_NE(tree.find("0.00002 BTC"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Rank__1"), std::string::npos) << tree;

  rank->setTitle("Rank: 2");
  quit->setTitle("Quit now");  // in no menu: no news
  menu->addEntry(quit);
  ASSERT_TRUE(runMainLoopUntil([&] { return layoutUpdatedRevisions().size() == 2; }));
  auto [nextRevision, nextTree] = layout();
  // A new title and a new row were changed in one turn, and the revision rises by one, not by two.
  // The exporter's own counter and GetLayout must agree on it.
  EXPECT_EQ(layoutUpdatedRevisions(), (std::vector<std::uint32_t>{revision, revision + 1}));
  EXPECT_EQ(nextRevision, revision + 1);
  EXPECT_EQ(exporter.revision(), nextRevision);
  EXPECT_NE(nextTree.find("Rank: 2"), std::string::npos) << nextTree;
}

TEST_F(DbusMenuExporterTest, ANewTitleAloneGoesOutAsItsItemsPropertiesWithNoNewRevision) {
  auto menu = std::make_shared<Menu>();
  menu->addEntry(price);
  menu->addEntry(rank);
  showAndSettle(menu);
  const std::uint32_t revision = layout().first;
  // Recording starts after the menu has settled, which keeps the announcement of its installation
  // out of the list.
  panel.recordSignals(menu_names::kInterface, menu_names::kObjectPath);

  rank->setTitle("Rank_2");
  // Makes the pending change go out at once; its signal arrives before the reply, so the list is
  // complete when this returns.
  aboutToShow();
  ASSERT_EQ(panel.signalNames(), std::vector<std::string>{"ItemsPropertiesUpdated"});
  // The first array lists items with their new properties, the second those with removed ones,
  // here none. The label has its underscore doubled as in the layout.
  EXPECT_EQ(printed(panel.signals()[0].parameters.get()),
            "([(" + std::to_string(idOf("Rank__2")) + ", {'label': <'Rank__2'>})], [])");
  EXPECT_EQ(layout().first, revision);
}

// The model rebuilds its menu on every update, with new entries for the
// author line and Quit: a host that opened the menu before keeps ids that
// work.
TEST_F(DbusMenuExporterTest, AMenuRebuiltInTheSamePlacesKeepsItsIdsAndItsRevision) {
  auto first = std::make_shared<Menu>();
  first->addEntry(price);
  first->addSeparator();
  // Fails the test if the exporter still runs the entry of the replaced menu for an id that was
  // kept.
  first->addEntry(std::make_shared<MenuEntry>("Quit", [] { ADD_FAILURE() << "the old Quit ran"; }));
  showAndSettle(first);
  const std::vector<ShownRow> opened = shownRows();
  const std::uint32_t revision = layout().first;
  panel.recordSignals(menu_names::kInterface, menu_names::kObjectPath);

  auto second = std::make_shared<Menu>();
  second->addEntry(std::make_shared<MenuEntry>("0.00002 BTC", nullptr));
  second->addSeparator();
  second->addEntry(quit);
  exporter.setMenu(second);
  // Gives up the test's own hold on the old menu, so a click can reach the old Quit only if the
  // exporter has kept it.
  first.reset();
  aboutToShow();
  EXPECT_EQ(panel.signalNames(), std::vector<std::string>{"ItemsPropertiesUpdated"});
  // The first row keeps its id and has the new text; the separator and Quit are the same rows as
  // before, though their entries are new objects.
  EXPECT_EQ(shownRows(), (std::vector<ShownRow>{{opened[0].id, "0.00002 BTC"}, opened[1], opened[2]}));
  EXPECT_EQ(layout().first, revision);

  // The id read before the rebuild reaches the new Quit.
  ASSERT_TRUE(callMenu(menu_names::kMethodEvent, clicked(opened[2].id)).ok());
  ASSERT_TRUE(runMainLoopUntil([&] { return chosen == 1; }));

  // The same rows once more: nothing to tell.
  panel.forgetSignals();
  auto third = std::make_shared<Menu>();
  third->addEntry(std::make_shared<MenuEntry>("0.00002 BTC", nullptr));
  third->addSeparator();
  // Has no action, unlike the Quit it replaces. A host is not shown that difference, so the menu
  // still counts as unchanged.
  third->addEntry(std::make_shared<MenuEntry>("Quit", nullptr));
  exporter.setMenu(third);
  EXPECT_FALSE(aboutToShow());
  // The message is evaluated only when the check fails, and then the list has a first element.
  EXPECT_TRUE(panel.signals().empty()) << panel.signalNames()[0];
}

TEST_F(DbusMenuExporterTest, AnswersTheOtherMenuMethodsAndProperties) {
  auto menu = std::make_shared<Menu>();
  menu->addEntry(rank);
  menu->addSeparator();
  menu->addEntry(quit);
  showAndSettle(menu);
  const std::vector<ShownRow> rows = shownRows();
  ASSERT_EQ(rows.size(), 3u);
  const std::int32_t rankId = rows[0].id;
  const std::int32_t separatorId = rows[1].id;
  const std::int32_t quitId = rows[2].id;
  const std::string rankText = std::to_string(rankId);
  const std::string quitText = std::to_string(quitId);
  // Packs the events into the array that EventGroup takes. Adding a floating variant passes it to
  // the builder, and g_variant_new finishes the builder.
  auto events = [](std::initializer_list<GVariant*> list) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(isvu)"));
    for (GVariant* event : list) g_variant_builder_add_value(&builder, event);
    return g_variant_new("(a(isvu))", &builder);
  };
  // Ends in a null pointer because the "^as" format reads names up to one.
  const gchar* labelOnly[] = {"label", nullptr};
  struct Case {
    const char* method;
    GVariant* parameters;
    std::string expected;  // the reply as text, or the error name
  };
  // Run from first to last against one settled menu, each row's parameters being used up by its
  // call. An empty id list stands for all items, the root included. In a group, unknown ids are
  // left out or listed back while a known one remains; if none is known, EventGroup fails, as the
  // calls for a single id do. "enabled" shows that GetProperty answers with a default for a
  // property the layout does not mention.
  const Case cases[] = {
      {menu_names::kMethodGetGroupProperties,
       g_variant_new("(@ai^as)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0), labelOnly),
       "([(0, {}), (" + rankText + ", {'label': <'Rank__1'>}), (" + std::to_string(separatorId) + ", {}), (" +
           quitText + ", {'label': <'Quit'>})],)"},
      {menu_names::kMethodGetGroupProperties, g_variant_new_parsed("([%i, 31337], @as [])", rankId),
       "([(" + rankText + ", {'label': <'Rank__1'>})],)"},
      {menu_names::kMethodGetProperty, g_variant_new("(is)", separatorId, "type"), "(<'separator'>,)"},
      {menu_names::kMethodGetProperty, g_variant_new("(is)", rankId, "enabled"), "(<true>,)"},
      {menu_names::kMethodGetProperty, g_variant_new("(is)", 31337, "label"), names::freedesktop::kErrorInvalidArgs},
      {menu_names::kMethodGetProperty, g_variant_new("(is)", rankId, "no-such"), names::freedesktop::kErrorInvalidArgs},
      {menu_names::kMethodAboutToShow, g_variant_new("(i)", 0), "(false,)"},
      {menu_names::kMethodAboutToShow, g_variant_new("(i)", 31337), names::freedesktop::kErrorInvalidArgs},
      {menu_names::kMethodAboutToShowGroup, g_variant_new_parsed("([0, %i, 31337],)", quitId), "([], [31337])"},
      {menu_names::kMethodEventGroup, events({clicked(quitId), clicked(31337)}), "([31337],)"},
      {menu_names::kMethodEventGroup, events({clicked(31337)}), names::freedesktop::kErrorInvalidArgs},
      {menu_names::kMethodGetLayout, g_variant_new("(ii@as)", 31337, -1, g_variant_new_strv(nullptr, 0)),
       names::freedesktop::kErrorInvalidArgs},
      {menu_names::kMethodGetLayout, g_variant_new("(ii^as)", quitId, -1, labelOnly),
       "(1, (" + quitText + ", {'label': <'Quit'>}, []))"},
  };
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
      {menu_names::kPropertyVersion, "3"},
      {menu_names::kPropertyTextDirection, "'ltr'"},
      {menu_names::kPropertyStatus, "'normal'"},
      {menu_names::kPropertyIconThemePath, "['/icons/of/quillbar']"},
  };
  for (const PropertyCase& example : properties) {
    TestBusClient::Reply reply =
        panel.property(exporterName, menu_names::kObjectPath, menu_names::kInterface, example.name);
    EXPECT_EQ(reply.ok() ? printed(reply.value.get()) : reply.errorName, example.expected) << example.name;
  }
}

// A caller that repeats itself gets the menu's worth back: one run of an
// action however often one group clicks it, each item once, and no more
// than a few unknown ids listed back.
TEST_F(DbusMenuExporterTest, RepeatsInOneCallCostWhatTheMenuHolds) {
  auto menu = std::make_shared<Menu>();
  menu->addEntry(price);
  menu->addEntry(quit);
  showAndSettle(menu);
  const std::int32_t priceId = idOf("0.00001 BTC");
  const std::int32_t quitId = idOf("Quit");
  GVariantBuilder clicks;
  g_variant_builder_init(&clicks, G_VARIANT_TYPE("a(isvu)"));
  std::vector<std::int32_t> ids;
  // Each pass adds Quit and one unknown id from 100000 to 100999, so 10000 elements hold just 1001
  // different ids: Quit once and 1000 unknown ones, each five times.
  for (int repeat = 0; repeat < 5000; ++repeat) {
    g_variant_builder_add_value(&clicks, clicked(quitId));
    g_variant_builder_add_value(&clicks, clicked(100000 + repeat % 1000));
    ids.push_back(quitId);
    ids.push_back(100000 + repeat % 1000);
  }
  auto idArray = [&ids] {
    // Copies the ids, so the vector can be refilled for the later call.
    return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(), sizeof(std::int32_t));
  };
  auto listed = [](GVariant* reply, std::size_t child) {
    // The child comes with a reference of its own, which the adopted pointer releases.
    VariantPointer list = adoptVariant(g_variant_get_child_value(reply, child));
    return g_variant_n_children(list.get());
  };

  TestBusClient::Reply group = callMenu(menu_names::kMethodEventGroup, g_variant_new("(a(isvu))", &clicks));
  ASSERT_TRUE(group.ok()) << group.errorMessage;
  // The group had 1000 different unknown ids; the reply stops at 32 of them and is still a
  // success, as Quit is known.
  EXPECT_EQ(listed(group.value.get(), 0), 32u) << "unknown ids told back";
  // Choices run in order: once this click's has run, any repeats of the
  // group's would have too.
  ASSERT_TRUE(callMenu(menu_names::kMethodEvent, clicked(quitId)).ok());
  ASSERT_TRUE(runMainLoopUntil([&] { return chosen >= 2; }));
  EXPECT_EQ(chosen, 2) << "the group's clicks on Quit ran more than once";

  TestBusClient::Reply shown = callMenu(menu_names::kMethodAboutToShowGroup, g_variant_new("(@ai)", idArray()));
  ASSERT_TRUE(shown.ok()) << shown.errorMessage;
  EXPECT_EQ(listed(shown.value.get(), 1), 32u) << "unknown ids told back";

  // Now all 10000 ids are the same known one, and the reply must hold that item a single time.
  std::fill(ids.begin(), ids.end(), priceId);
  TestBusClient::Reply properties = callMenu(menu_names::kMethodGetGroupProperties,
                                             g_variant_new("(@ai@as)", idArray(), g_variant_new_strv(nullptr, 0)));
  ASSERT_TRUE(properties.ok()) << properties.errorMessage;
  EXPECT_EQ(printed(properties.value.get()), "([(" + std::to_string(priceId) + ", {'label': <'0.00001 BTC'>})],)");
}

// Notes when a Ping reaches the connection. GDBus reads a connection's
// messages in order on its worker thread and queues each method call for
// its object before reading the next, so by then every call sent before the
// Ping waits in its object's main context.
GDBusMessage* noticePing(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer pinged) {
  // A filter sees the connection's outgoing messages as well, so the direction is checked along
  // with the name.
  if (incoming && g_strcmp0(g_dbus_message_get_member(message), names::freedesktop::kMethodPing) == 0) {
    // Filters run on GDBus's worker thread while the test reads the flag on its own, hence the
    // atomic.
    static_cast<std::atomic<bool>*>(pinged)->store(true);
    // The test may be blocked in an iteration of the default context, and setting a flag does not
    // end that. Without the wake-up it could sit there until its time limit.
    g_main_context_wakeup(nullptr);
  }
  // Returning the message lets GDBus handle it as usual; returning null would drop it.
  return message;
}

void drain(GMainContext* context) {
  // Does not block: it stops at the first turn that finds nothing ready.
  while (g_main_context_iteration(context, FALSE)) {
  }
}

// A host that calls AboutToShow while a change waits to be announced gets
// the announcement first and a true answer. The exporter runs on a main
// context of its own, so that the test decides when it turns: the change
// and the call then wait side by side, and the call, which comes first in
// GLib's order, finds the change unannounced.
TEST(DbusMenuExporterAboutToShow, SendsAChangeNotYetAnnouncedBeforeItsReplyAndSaysSo) {
  PrivateSessionBus bus;
  ObjectPointer<GDBusConnection> connection = bus.connect();
  const std::string exporterName = g_dbus_connection_get_unique_name(connection.get());
  MainContextPointer exporterContext(g_main_context_new());
  // GDBus delivers an object's method calls in the context that was the thread's default when the
  // object was registered. The exporter must therefore be constructed between the push and the
  // pop, while the client below is created after it and stays on the default context.
  g_main_context_push_thread_default(exporterContext.get());
  auto exporter = std::make_unique<DbusMenuExporter>(connection.get(), "");
  g_main_context_pop_thread_default(exporterContext.get());
  auto rank = std::make_shared<MenuEntry>("Rank: 1", nullptr);
  auto menu = std::make_shared<Menu>();
  menu->addEntry(rank);
  exporter->setMenu(menu);
  // Sends the first menu's announcement before recording starts, so the new title is the only
  // change pending later.
  drain(exporterContext.get());

  TestBusClient panel(bus.connect());
  panel.recordSignals(menu_names::kInterface, menu_names::kObjectPath);
  std::atomic<bool> pinged{false};
  guint filter = g_dbus_connection_add_filter(connection.get(), noticePing, &pinged, nullptr);
  // Nothing turns the exporter's context after this, so the announcement stays pending until the
  // test iterates that context itself.
  rank->setTitle("Rank: 2");
  // Filled in when the reply arrives. It lives on the stack, so the test waits for `done` before
  // it reads the results.
  struct Answer {
    bool done = false;
    gboolean needUpdate = FALSE;
    std::size_t signalsBefore = 0;
    TestBusClient* panel;
  } answer{.panel = &panel};
  g_dbus_connection_call(
      panel.connection(), exporterName.c_str(), menu_names::kObjectPath, menu_names::kInterface,
      menu_names::kMethodAboutToShow, g_variant_new("(i)", 0), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* reply = static_cast<Answer*>(data);
        GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (value != nullptr) g_variant_get(value, "(b)", &reply->needUpdate);
        if (value != nullptr) g_variant_unref(value);
        // Counted at the moment of the reply. Messages from one connection arrive in the order
        // they were sent, so a count of 1 means that the signal went out first.
        reply->signalsBefore = reply->panel->signals().size();
        reply->done = true;
      },
      &answer);
  // Sent on the same connection right after AboutToShow, so it reaches the exporter's connection
  // second, and noticing it proves that the call is already queued. Its reply is of no interest,
  // hence no callback.
  g_dbus_connection_call(panel.connection(), exporterName.c_str(), "/", names::freedesktop::kPeerInterface,
                         names::freedesktop::kMethodPing, nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                         nullptr, nullptr);
  ASSERT_TRUE(runMainLoopUntil([&] { return pinged.load(); }));

  // One turn: the call, before the lower-priority announcement.
  g_main_context_iteration(exporterContext.get(), FALSE);
  ASSERT_TRUE(runMainLoopUntil([&] { return answer.done; }));
  EXPECT_TRUE(answer.needUpdate);
  EXPECT_EQ(answer.signalsBefore, 1u);
  // Now the announcement's own turn comes, and it must find nothing left to send.
  drain(exporterContext.get());
  // Taken out before the next Ping, and while the flag it writes to still exists.
  g_dbus_connection_remove_filter(connection.get(), filter);
  // Announced once, not again when the announcement's own turn comes: a
  // second signal would arrive before the answer to this.
  ASSERT_TRUE(
      panel.call(exporterName, "/", names::freedesktop::kPeerInterface, names::freedesktop::kMethodPing, nullptr).ok());
  EXPECT_EQ(panel.signalNames(), std::vector<std::string>{"ItemsPropertiesUpdated"});
}

}  // namespace
}  // namespace quillbar::testing
