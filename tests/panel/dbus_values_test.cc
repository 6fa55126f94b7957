/*
 * Checks the functions that turn the item's state, the menu's rows and a watcher's entries into
 * what travels over D-Bus. No bus is involved: a value is built, and where it is a GVariant it is
 * usually printed in GVariant's text form and compared with the expected text. The item's tests
 * start from a StatusItemState and ask for one property, the whole dictionary, or the names that
 * differ between two states. The menu's layouts, property groups and update signals are built from
 * numbered items, which menuItemsForRows makes from the rows with an id counter that the caller
 * keeps between rebuilds.
 */
#include "platform/linux/panel/dbus_values.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "panel/printed_variant.h"
#include "platform/linux/panel/dbus_names.h"
#include "support/case_name.h"
#include "support/markup_text.h"
#include "support/received_text_table.h"

namespace quillbar::platform::linux_desktop {
namespace {

using testing::DescribedCaseName;
using testing::markupText;
using testing::ReceivedTextRow;
namespace item_names = dbus_names::status_notifier_item;

// ---- Text ----

TEST(DbusmenuLabel, DoublesEveryUnderscoreAndKeepsAllElse) {
  struct Case {
    const char* title;
    const char* label;
  };
  // Underscores are doubled one by one, so a pair already in the title is not taken for an escape:
  // "a__b" comes out with four. The last row puts multi-byte UTF-8 letters around the underscore,
  // and those bytes must come through unbroken.
  const Case cases[] = {
      {"", ""},
      {"Quit", "Quit"},
      {"_", "__"},
      {"Rank_1", "Rank__1"},
      {"a__b", "a____b"},
      {"_lead and trail_", "__lead and trail__"},
      {"Market Cap: $1,234.00", "Market Cap: $1,234.00"},
      {"Ünï_cödé €", "Ünï__cödé €"},
  };
  for (const Case& example : cases)
    EXPECT_EQ(dbusmenuLabel(example.title), example.label) << "title: " << example.title;
}

// ---- The item ----

TEST(StatusItemProperty, EveryPropertyHasTheValueHostsNeed) {
  // The title has an underscore on purpose. Title, tooltip and label must show it single, since
  // doubling belongs to dbusmenu labels and not to the item's own texts.
  StatusItemState state{"Quillar: $1_234.50", "/opt/icons", {coinPixmap(2)}};
  struct Case {
    const char* name;
    const char* expected;
  };
  // Empty arrays print with their type, as "@a(iiay) []", so a wrong element type fails here as
  // well as a wrong value. The last two rows pin the answer for names that are no property, a
  // method's name among them: a null value, printed as "(null)". IconPixmap has a test of its own
  // below.
  const Case cases[] = {
      {"Category", "'ApplicationStatus'"},
      {"Id", "'quillbar'"},
      {"Title", "'Quillar: $1_234.50'"},
      {"Status", "'Active'"},
      {"WindowId", "0"},
      {"IconName", "'quillbar'"},
      {"IconThemePath", "'/opt/icons'"},
      {"OverlayIconName", "''"},
      {"OverlayIconPixmap", "@a(iiay) []"},
      {"AttentionIconName", "''"},
      {"AttentionIconPixmap", "@a(iiay) []"},
      {"AttentionMovieName", "''"},
      {"ToolTip", "('quillbar', @a(iiay) [], 'Quillar: $1_234.50', '')"},
      {"ItemIsMenu", "true"},
      {"Menu", "objectpath '/MenuBar'"},
      {"XAyatanaLabel", "'Quillar: $1_234.50'"},
      {"XAyatanaLabelGuide", "'Quillar: $00,000.00'"},
      {"XAyatanaOrderingIndex", "uint32 0"},
      {"Activate", "(null)"},
      {"NoSuchProperty", "(null)"},
  };
  for (const Case& example : cases)
    EXPECT_EQ(printed(statusItemProperty(example.name, state)), example.expected) << example.name;
}

// What GetAll answers: each property once, as Get gives it (IconPixmap, the
// one made with a reference of its own, among them).
TEST(StatusItemProperties, HoldEveryPropertyAsItsOwnValueGivesIt) {
  StatusItemState state{"Quillar: $3.42", "/opt/icons", {coinPixmap(2), coinPixmap(4)}};
  VariantPointer all = statusItemProperties(state);
  ASSERT_TRUE(g_variant_is_of_type(all.get(), G_VARIANT_TYPE_VARDICT));
  // The 18 properties with a value in the table above, and IconPixmap. A property added to the
  // item has to be counted here too.
  EXPECT_EQ(g_variant_n_children(all.get()), 19u);
  GVariantIter iter;
  g_variant_iter_init(&iter, all.get());
  const gchar* name = nullptr;
  GVariant* value = nullptr;
  // The name is borrowed from the dictionary, but the value comes as a new reference on each turn,
  // so it is handed to an owner inside the loop. Without that each turn would leak one value.
  while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
    VariantPointer owned = adoptVariant(value);
    EXPECT_EQ(printed(owned), printed(statusItemProperty(name, state))) << name;
  }
}

TEST(StatusItemProperty, BeforeAnyTextTheTitleIsTheProgramAndTheLabelEmpty) {
  // No text at all is a different state from an empty text: without one, the title falls back to
  // the program's name, while an empty text is kept as an empty title. The label has no such
  // fallback and is empty in both.
  StatusItemState state{std::nullopt, "", {}};
  EXPECT_EQ(printed(statusItemProperty("Title", state)), "'quillbar'");
  EXPECT_EQ(printed(statusItemProperty("ToolTip", state)), "('quillbar', @a(iiay) [], 'quillbar', '')");
  EXPECT_EQ(printed(statusItemProperty("XAyatanaLabel", state)), "''");
}

// waybar's tray and MATE's notification area read the tooltip's title as
// Pango markup; the Title and the label are plain text on every host.
void expectEveryHostReadsTheText(const std::string& text) {
  StatusItemState state{text, "", {}};
  VariantPointer toolTip = statusItemProperty("ToolTip", state);
  ASSERT_TRUE(toolTip);
  const gchar* title = nullptr;
  // Child 2 is the tooltip's title, after the icon name and the pixmaps. The string is borrowed
  // from the variant, so toolTip has to stay alive until the comparison below is done.
  g_variant_get_child(toolTip.get(), 2, "&s", &title);
  // Reading the markup back must give the very text that went in. This catches a missing escape
  // and a doubled one alike, without fixing how the escape is spelled.
  EXPECT_EQ(markupText(title), text) << title;
  for (const char* plain : {"Title", "XAyatanaLabel"}) {
    EXPECT_EQ(g_variant_get_string(statusItemProperty(plain, state).get(), nullptr), text) << plain;
  }
}

TEST(StatusItemProperty, TheTooltipTitleIsMarkupThatShowsTheTextAndTheOtherTextsArePlain) {
  // The text "&amp; &lt;" is the one that shows whether escaping is unconditional. Left as it is,
  // a markup reader would show "& <"; its ampersands have to be escaped again for the host to show
  // the five and four characters as typed.
  const std::string texts[] = {
      "Quillar: $3.42",    "Bits & Bytes: $3.42",         "<b>Quil</b>lar <span size='99999'>: $3.42",
      "&amp; &lt;: $3.42", "Cat's \"coin\" > dog: $3.42",
  };
  for (const std::string& text : texts) expectEveryHostReadsTheText(text);
  // Quotes and ">" are left as they are for the hosts that read plain text.
  EXPECT_EQ(tooltipTitleMarkup("Cat's \"coin\" > & <"), "Cat's \"coin\" > &amp; &lt;");
}

// What a menu client shows of a dbusmenu label: "__" as "_", the marker "_"
// of a mnemonic as nothing.
std::string menuClientText(const std::string& label) {
  std::string shown;
  for (std::size_t at = 0; at < label.size(); ++at) {
    // An underscore is skipped and the character after it is taken as it stands. In "Rank__1" the
    // first underscore is dropped and the second kept, giving "Rank_1"; in "_Quit" the underscore
    // goes and "Q" stays. A single underscore at the very end has nothing after it, so the loop
    // stops before reading past the string.
    if (label[at] == '_' && ++at == label.size()) break;
    shown += label[at];
  }
  return shown;
}

// The display's texts for the shared table's rows reach every host as the
// display shows them: the label, the title, the tooltip and a menu row.
class ShownTextOnTheBus : public ::testing::TestWithParam<ReceivedTextRow> {};

TEST_P(ShownTextOnTheBus, ReadsAsTheDisplayShowsIt) {
  // The price is added so that the received text stands inside a longer title, as it does in the
  // panel. Escaping must therefore work in the middle of a text and not just on a whole one.
  expectEveryHostReadsTheText(GetParam().shown + ": $3.42");
  const std::string row = "Rank: " + GetParam().shown;
  // Goes there and back: the label doubles the underscores and the client's reading halves them
  // again. Comparing with the row itself means the table needs no second column for labels.
  EXPECT_EQ(menuClientText(dbusmenuLabel(row)), row);
}

INSTANTIATE_TEST_SUITE_P(Table, ShownTextOnTheBus, ::testing::ValuesIn(testing::receivedTextRows()),
                         DescribedCaseName{});

TEST(StatusItemProperty, IconPixmapHoldsEachSizeWithExactlyFourBytesAPixel) {
  StatusItemState state{std::nullopt, "", {coinPixmap(22), coinPixmap(48)}};
  VariantPointer pixmaps = statusItemProperty("IconPixmap", state);
  ASSERT_TRUE(pixmaps);
  // The type is asserted before any child is unpacked, because GLib treats a format string that
  // does not fit the value as a programming error and not as a failure that can be handled.
  ASSERT_STREQ(g_variant_get_type_string(pixmaps.get()), "a(iiay)");
  ASSERT_EQ(g_variant_n_children(pixmaps.get()), 2u);
  for (gsize index = 0; index < 2; ++index) {
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    // The "@ay" in the format hands out a new reference to the byte array, unlike the two
    // integers, which are copied. It is released at the end of each turn.
    g_variant_get_child(pixmaps.get(), index, "(ii@ay)", &width, &height, &bytes);
    // The children of an "ay" are its bytes, so their count is its length. A 22 by 22 pixmap needs
    // 4 * 22 * 22 = 1936 bytes and a 48 by 48 one 9216; row padding or a missing channel would
    // change the number.
    EXPECT_EQ(g_variant_n_children(bytes), static_cast<gsize>(4 * width * height)) << width << "x" << height;
    g_variant_unref(bytes);
  }
}

struct TextChangeCase {
  const char* description;
  // Without a value the item has had no text yet, which is not the same as an empty string; the
  // last two cases depend on the difference.
  std::optional<std::string> before;
  std::optional<std::string> after;
  std::vector<std::string> changed;
};

// For GoogleTest's messages: the description names the case.
void PrintTo(const TextChangeCase& example, std::ostream* out) { *out << example.description; }

class ChangedTextProperties : public ::testing::TestWithParam<TextChangeCase> {};

TEST_P(ChangedTextProperties, NameWhatReadsDifferentlyOnTheBus) {
  const TextChangeCase& example = GetParam();
  std::vector<const char*> changed =
      changedTextProperties(StatusItemState{example.before, "", {}}, StatusItemState{example.after, "", {}});
  // The names come back as C strings. They are copied into std::string first, as comparing the
  // pointers would compare addresses and not names. The order counts too.
  EXPECT_EQ(std::vector<std::string>(changed.begin(), changed.end()), example.changed);
}

const std::vector<std::string> kEveryTextProperty{"Title", "ToolTip", "XAyatanaLabel"};

// The last two cases follow from the fallback. Going from no text to "quillbar" leaves the title
// as it was and changes the label from empty to "quillbar". Going from no text to "" changes the
// title from "quillbar" to empty and leaves the label empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChangedTextProperties,
    ::testing::Values(TextChangeCase{"the first text", std::nullopt, "Fetching price...", kEveryTextProperty},
                      TextChangeCase{"a new price", "Quillar: $3.42", "Quillar: $4.56", kEveryTextProperty},
                      TextChangeCase{"the same price again", "Quillar: $3.42", "Quillar: $3.42", {}},
                      // Before any text the title is already the program's name.
                      TextChangeCase{"the program's name first", std::nullopt, "quillbar", {"XAyatanaLabel"}},
                      TextChangeCase{"an empty text first", std::nullopt, "", {"Title", "ToolTip"}}),
    DescribedCaseName{});

// ---- The watcher ----

struct WatcherEntryCase {
  const char* description;
  // An entry as a watcher lists it. Watchers differ in whether they put "@" between the
  // connection's name and the path, and both spellings have to be recognised.
  const char* entry;
  bool namesItem;
};

// For GoogleTest's messages: the description names the case.
void PrintTo(const WatcherEntryCase& example, std::ostream* out) { *out << example.description; }

class WatcherEntry : public ::testing::TestWithParam<WatcherEntryCase> {};

TEST_P(WatcherEntry, NamesTheItemOnlyByItsOwnConnectionAndPath) {
  EXPECT_EQ(isEntryOfItem(GetParam().entry, ":1.23", "/StatusNotifierItem"), GetParam().namesItem);
}

// The item is ":1.23", and ":1.234" and ":1.2" stand on either side of it: one begins with the
// item's name and the other is the beginning of it. Matching by prefix alone would take another
// program's item for this one.
INSTANTIATE_TEST_SUITE_P(Spellings, WatcherEntry,
                         ::testing::Values(WatcherEntryCase{"name and path", ":1.23/StatusNotifierItem", true},
                                           WatcherEntryCase{"name at path", ":1.23@/StatusNotifierItem", true},
                                           WatcherEntryCase{"a longer unique name", ":1.234/StatusNotifierItem", false},
                                           WatcherEntryCase{"a shorter unique name", ":1.2/StatusNotifierItem", false},
                                           WatcherEntryCase{"another path", ":1.23/org/other/Item", false},
                                           WatcherEntryCase{"the name alone", ":1.23", false},
                                           WatcherEntryCase{"a well known name",
                                                            "org.kde.StatusNotifierItem-5-1/StatusNotifierItem", false},
                                           WatcherEntryCase{"nothing", "", false}),
                         DescribedCaseName{});

// ---- The menu ----

// A menu shaped like quillbar's: entries, separators, an underscore, an
// entry without a title yet. Numbered from 1 in a fresh exporter.
class MenuLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu.addEntry(price);
    menu.addSeparator();
    menu.addEntry(rank);
    menu.addEntry(untitled);
    menu.addSeparator();
    menu.addEntry(quit);
    // With the counter at 1, the six rows get the ids 1 to 6 in order, and the root put first by
    // emptyMenuItems keeps 0. The tests below name rows by these numbers.
    std::int32_t nextId = 1;
    items = menuItemsForRows(emptyMenuItems(), menu.rows(), nextId);
  }

  // Some entries have no action and "Quit" has one. The expected layouts show no trace of that, so
  // a row without an action is not announced as disabled.
  std::shared_ptr<MenuEntry> price = std::make_shared<MenuEntry>("0.00001 BTC", nullptr);
  std::shared_ptr<MenuEntry> rank = std::make_shared<MenuEntry>("Rank_1", nullptr);
  std::shared_ptr<MenuEntry> untitled = std::make_shared<MenuEntry>("", nullptr);
  std::shared_ptr<MenuEntry> quit = std::make_shared<MenuEntry>("Quit", [] {});
  Menu menu;
  std::vector<MenuItem> items;
};

TEST_F(MenuLayoutTest, WholeLayoutIsTheRootWithOneChildPerRowAndDefaultsOmitted) {
  // Children sit in an "av", so each is boxed in angle brackets and has an empty child list of its
  // own. Entry 4 has an empty title, which is the default label, and so its dictionary is empty.
  const std::string expected =
      "(0, {'children-display': <'submenu'>}, ["
      "<(1, {'label': <'0.00001 BTC'>}, @av [])>, "
      "<(2, {'type': <'separator'>}, @av [])>, "
      "<(3, {'label': <'Rank__1'>}, @av [])>, "
      "<(4, @a{sv} {}, @av [])>, "
      "<(5, {'type': <'separator'>}, @av [])>, "
      "<(6, {'label': <'Quit'>}, @av [])>])";
  EXPECT_EQ(printed(menuLayoutVariant(items, 0, -1, {})), expected);
  // The root has no deeper levels, so any depth from 1 gives the same.
  EXPECT_EQ(printed(menuLayoutVariant(items, 0, 1, {})), expected);
}

TEST_F(MenuLayoutTest, DepthAndParentChooseThePartOfTheTree) {
  struct Case {
    std::int32_t parentId;
    std::int32_t depth;
    std::string expected;
  };
  // Depth 0 gives the item's own properties and no children, even for the root. An id that is not
  // in the menu gives no value at all, which is different from an item with nothing to tell.
  const Case cases[] = {
      {0, 0, "(0, {'children-display': <'submenu'>}, @av [])"},
      {3, -1, "(3, {'label': <'Rank__1'>}, @av [])"},
      {5, 1, "(5, {'type': <'separator'>}, @av [])"},
      {999999, -1, "(null)"},
      {-1, -1, "(null)"},
  };
  for (const Case& example : cases) {
    EXPECT_EQ(printed(menuLayoutVariant(items, example.parentId, example.depth, {})), example.expected)
        << "parent " << example.parentId << " depth " << example.depth;
  }
}

// The selection a caller's "as" of names makes.
MenuPropertySelection selectionOf(const std::vector<std::string>& names) {
  // The pointers borrow from the names, which stay alive through the call. The length is passed
  // along, so no null is needed at the end, and an empty list works with a null array.
  std::vector<const char*> pointers;
  for (const std::string& name : names) pointers.push_back(name.c_str());
  VariantPointer list = adoptVariant(g_variant_new_strv(pointers.data(), static_cast<gssize>(pointers.size())));
  return menuPropertySelection(list.get());
}

TEST_F(MenuLayoutTest, PropertyNamesKeepOnlyThoseProperties) {
  EXPECT_EQ(printed(menuLayoutVariant(items, 0, -1, selectionOf({"type", "no-such-property"}))),
            "(0, @a{sv} {}, [<(1, @a{sv} {}, @av [])>, <(2, {'type': <'separator'>}, @av [])>, "
            "<(3, @a{sv} {}, @av [])>, <(4, @a{sv} {}, @av [])>, <(5, {'type': <'separator'>}, @av [])>, "
            "<(6, @a{sv} {}, @av [])>])");
}

TEST_F(MenuLayoutTest, GroupPropertiesListKnownIdsInTheOrderAsked) {
  struct Case {
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    std::string expected;
  };
  // Unknown ids are left out without disturbing the order of the rest. A known id stays in the
  // answer even when none of the asked properties is set on it: row 3 comes back with an empty
  // dictionary.
  const Case cases[] = {
      {{6, 424242, 3}, {}, "[(6, {'label': <'Quit'>}), (3, {'label': <'Rank__1'>})]"},
      {{3, 0}, {"children-display"}, "[(3, @a{sv} {}), (0, {'children-display': <'submenu'>})]"},
      {{424242}, {}, "@a(ia{sv}) []"},
  };
  for (const Case& example : cases)
    EXPECT_EQ(printed(groupPropertiesVariant(items, example.ids, selectionOf(example.names))), example.expected);
  // No ids: every item, the root first.
  VariantPointer all = groupPropertiesVariant(items, {}, {});
  // Seven here: the root and the six rows.
  EXPECT_EQ(g_variant_n_children(all.get()), items.size());
}

// What a hostile caller sends costs no more than the menu holds: repeats
// come back once, and unknown names are not kept.
TEST_F(MenuLayoutTest, RepeatedIdsAndNamesAreAnsweredOnce) {
  // 200,001 ids, of which two different ones are known, must shrink to two entries. The order is
  // that of first mention, so 3 comes before 6.
  std::vector<std::int32_t> ids(100000, 3);
  ids.push_back(6);
  ids.insert(ids.end(), 100000, 424242);
  EXPECT_EQ(printed(groupPropertiesVariant(items, ids)), "[(3, {'label': <'Rank__1'>}), (6, {'label': <'Quit'>})]");

  std::vector<std::string> names(100000, "no-such-property");
  names.push_back("label");
  MenuPropertySelection selection = selectionOf(names);
  EXPECT_FALSE(selection.all);
  // Of 100,001 names one is kept. The selection's size is bounded by the number of known
  // properties, whatever the caller sends.
  EXPECT_EQ(selection.names, (std::set<std::string, std::less<>>{"label"}));
  // Only unknown names: no property at all, unlike no names, which is all.
  EXPECT_EQ(printed(menuLayoutVariant(items, 3, 0, selectionOf({"no-such-property"}))), "(3, @a{sv} {}, @av [])");
  EXPECT_TRUE(selectionOf({}).all);
  // Every known name, however often: the same as all.
  EXPECT_TRUE(selectionOf({"type", "label", "enabled", "visible", "children-display", "label"}).all);
}

TEST_F(MenuLayoutTest, PropertyValueFallsBackToTheDefaultsOfDbusmenu) {
  // By the numbering in SetUp, row 3 is "Rank_1" and row 2 the first separator.
  const MenuItem& rankItem = *findMenuItem(items, 3);
  const MenuItem& separator = *findMenuItem(items, 2);
  EXPECT_EQ(propertyValue(rankItem, "label"), MenuPropertyValue(std::string("Rank__1")));
  EXPECT_EQ(propertyValue(rankItem, "type"), MenuPropertyValue(std::string("standard")));
  EXPECT_EQ(propertyValue(rankItem, "enabled"), MenuPropertyValue(true));
  EXPECT_EQ(propertyValue(rankItem, "visible"), MenuPropertyValue(true));
  EXPECT_EQ(propertyValue(separator, "type"), MenuPropertyValue(std::string("separator")));
  EXPECT_EQ(propertyValue(separator, "label"), MenuPropertyValue(std::string()));
  // Asking for a known property that is not set gives its default, while an unknown name gives no
  // value. A caller can thus tell "default" from "no such property".
  EXPECT_EQ(propertyValue(rankItem, "no-such-property"), std::nullopt);
}

TEST(MenuItems, NoRowsIsAnEmptyRoot) {
  EXPECT_EQ(printed(menuLayoutVariant(emptyMenuItems(), 0, -1, {})), "(0, {'children-display': <'submenu'>}, @av [])");
}

// Rows written as one letter each: E an entry, - a separator. Each rebuild
// makes new entries, as the model does on every update.
struct RebuildCase {
  const char* description;
  const char* before;
  const char* after;
  std::vector<std::int32_t> idsAfter;  // with the root's 0 first
  bool sameLayout;
};

// For GoogleTest's messages: the description names the case.
void PrintTo(const RebuildCase& example, std::ostream* out) { *out << example.description; }

class MenuItemsForRows : public ::testing::TestWithParam<RebuildCase> {
 protected:
  static std::unique_ptr<Menu> menuOf(const char* rows) {
    auto menu = std::make_unique<Menu>();
    for (const char* row = rows; *row != '\0'; ++row) {
      // Any character other than a dash makes an entry. All entries have the same title, so the
      // ids in these tests can depend on nothing but place and kind.
      if (*row == '-') {
        menu->addSeparator();
      } else {
        menu->addEntry(std::make_shared<MenuEntry>("row", nullptr));
      }
    }
    return menu;
  }
};

TEST_P(MenuItemsForRows, KeepTheIdsOfRowsThatKeepTheirPlaceAndKind) {
  const RebuildCase& example = GetParam();
  std::int32_t nextId = 1;
  std::vector<MenuItem> announced = menuItemsForRows(emptyMenuItems(), menuOf(example.before)->rows(), nextId);
  // The same counter goes into both calls, which is what keeps new ids clear of old ones. For
  // "E-E" to "E--" the first call uses up 1 to 3; the third row then changes its kind and gets 4,
  // and 3 is not given out again.
  std::vector<MenuItem> rebuilt = menuItemsForRows(announced, menuOf(example.after)->rows(), nextId);
  std::vector<std::int32_t> ids;
  for (const MenuItem& item : rebuilt) ids.push_back(item.id);
  EXPECT_EQ(ids, example.idsAfter);
  EXPECT_EQ(sameLayout(announced, rebuilt), example.sameLayout);
}

INSTANTIATE_TEST_SUITE_P(
    Rebuilds, MenuItemsForRows,
    ::testing::Values(
        RebuildCase{"the same rows", "E-E", "E-E", {0, 1, 2, 3}, true},
        RebuildCase{
            "the first answer", "E-E", "E-EEE-EE-E-E-E", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, false},
        RebuildCase{"a separator in place of an entry", "E-E", "E--", {0, 1, 2, 4}, false},
        RebuildCase{"a row fewer", "E-E", "E-", {0, 1, 2}, false}, RebuildCase{"no rows", "E-E", "", {0}, false},
        // New ids go on from the last one given, never back to one in use.
        RebuildCase{"every row new", "EE", "--", {0, 3, 4}, false}),
    DescribedCaseName{});

MenuItem labelled(std::int32_t id, const char* label) { return MenuItem{id, {{"label", std::string(label)}}}; }
MenuItem unlabelled(std::int32_t id) { return MenuItem{id, {}}; }

TEST(ItemsPropertiesUpdatedArguments, TellsWhatChangedAndWhatWentBackToItsDefault) {
  struct Case {
    const char* what;
    std::vector<MenuItem> before;
    std::vector<MenuItem> after;
    const char* expected;
  };
  // Items are matched by id. A changed label goes into the first list with its new value, and a
  // label that is gone goes into the second by name alone. An id present on one side only is a
  // matter for the layout, so 7 against 9 gives nothing to send.
  const Case cases[] = {
      {"nothing changed", {labelled(7, "a")}, {labelled(7, "a")}, "(null)"},
      {"a new title",
       {labelled(7, "a"), labelled(8, "b")},
       {labelled(7, "a"), labelled(8, "c")},
       "([(8, {'label': <'c'>})], @a(ias) [])"},
      {"a title emptied", {labelled(7, "a")}, {unlabelled(7)}, "(@a(ia{sv}) [], [(7, ['label'])])"},
      {"a first title", {unlabelled(7)}, {labelled(7, "x__y")}, "([(7, {'label': <'x__y'>})], @a(ias) [])"},
      {"items that came or went", {labelled(7, "a")}, {labelled(9, "b")}, "(null)"},
  };
  for (const Case& example : cases) {
    EXPECT_EQ(printed(itemsPropertiesUpdatedArguments(example.before, example.after)), example.expected)
        << example.what;
  }
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
