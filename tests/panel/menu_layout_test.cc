/*
 * Checks how a menu is flattened into items and how those items become dbusmenu replies.
 * menuItems() turns a Menu's rows into a list headed by a root with id 0, and the layout, group
 * and single-property functions read that list. Replies are compared as printed GVariant text, so
 * a wrong type shows as well as a wrong value. Ids are known only at run time, so the expected
 * text is put together from those of the entries and separators.
 */
#include "platform/linux/panel/menu_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "panel/printed_variant.h"

namespace quillbar::platform::linux_desktop {
namespace {

std::string id(const std::shared_ptr<MenuEntry>& entry) { return std::to_string(entry->id()); }

// A menu shaped like quillbar's: entries, separators, an underscore, an
// entry without a title yet.
class MenuLayoutTest : public ::testing::Test {
 protected:
  // The order matters: the rows are price, separator, rank, untitled, separator, quit, so the
  // separators lie at 1 and 4. If a row is added before them, those indexes must move too, or
  // std::get throws on finding an entry.
  void SetUp() override {
    menu.addEntry(price);
    menu.addSeparator();
    menu.addEntry(rank);
    menu.addEntry(untitled);
    menu.addSeparator();
    menu.addEntry(quit);
    separators[0] = std::to_string(std::get<MenuSeparator>(menu.rows()[1]).id);
    separators[1] = std::to_string(std::get<MenuSeparator>(menu.rows()[4]).id);
  }

  std::vector<MenuItem> items() const { return menuItems(&menu); }

  // The fixture shares ownership of the entries so that the tests can ask them for their ids after
  // the menu has taken them.
  std::shared_ptr<MenuEntry> price = std::make_shared<MenuEntry>("0.00001 BTC", nullptr);
  std::shared_ptr<MenuEntry> rank = std::make_shared<MenuEntry>("Rank_1", nullptr);
  std::shared_ptr<MenuEntry> untitled = std::make_shared<MenuEntry>("", nullptr);
  std::shared_ptr<MenuEntry> quit = std::make_shared<MenuEntry>("Quit", [] {});
  Menu menu;
  std::string separators[2];
};

TEST_F(MenuLayoutTest, WholeLayoutIsTheRootWithOneChildPerRowAndDefaultsOmitted) {
  // The untitled entry has an empty dictionary: an empty label is the default and is left out. An
  // empty container has no element to show its type, hence the @av and @a{sv} before it.
  std::string expected =
      "(0, {'children-display': <'submenu'>}, [" + ("<(" + id(price) + ", {'label': <'0.00001 BTC'>}, @av [])>, ") +
      ("<(" + separators[0] + ", {'type': <'separator'>}, @av [])>, ") +
      ("<(" + id(rank) + ", {'label': <'Rank__1'>}, @av [])>, ") + ("<(" + id(untitled) + ", @a{sv} {}, @av [])>, ") +
      ("<(" + separators[1] + ", {'type': <'separator'>}, @av [])>, ") +
      ("<(" + id(quit) + ", {'label': <'Quit'>}, @av [])>])");
  EXPECT_EQ(printed(menuLayoutVariant(items(), 0, -1, {})), expected);
  // The root has no deeper levels, so any depth from 1 gives the same.
  EXPECT_EQ(printed(menuLayoutVariant(items(), 0, 1, {})), expected);
}

TEST_F(MenuLayoutTest, DepthAndParentChooseThePartOfTheTree) {
  struct Case {
    std::int32_t parentId;
    std::int32_t depth;
    std::string expected;
  };
  // Depth 0 gives the item alone, so the root still says that it has a submenu but lists no
  // children. A row has no children at any depth. An id that is not in the list, negative or not,
  // gives no layout at all.
  const Case cases[] = {
      {0, 0, "(0, {'children-display': <'submenu'>}, @av [])"},
      {static_cast<std::int32_t>(rank->id()), -1, std::string("(") + id(rank) + ", {'label': <'Rank__1'>}, @av [])"},
      {std::stoi(separators[1]), 1, "(" + separators[1] + ", {'type': <'separator'>}, @av [])"},
      {999999, -1, "(null)"},
      {-1, -1, "(null)"},
  };
  for (const Case& example : cases) {
    EXPECT_EQ(printed(menuLayoutVariant(items(), example.parentId, example.depth, {})), example.expected)
        << "parent " << example.parentId << " depth " << example.depth;
  }
}

TEST_F(MenuLayoutTest, PropertyNamesKeepOnlyThoseProperties) {
  // With names given, the root loses its children-display and the entries their labels, yet each
  // row stays in the tree. A name that no item has is passed over without an error.
  std::string expected = "(0, @a{sv} {}, [<(" + id(price) + ", @a{sv} {}, @av [])>, <(" + separators[0] +
                         ", {'type': <'separator'>}, @av [])>, <(" + id(rank) + ", @a{sv} {}, @av [])>, <(" +
                         id(untitled) + ", @a{sv} {}, @av [])>, <(" + separators[1] +
                         ", {'type': <'separator'>}, @av [])>, <(" + id(quit) + ", @a{sv} {}, @av [])>])";
  EXPECT_EQ(printed(menuLayoutVariant(items(), 0, -1, {"type", "no-such-property"})), expected);
}

TEST(MenuItems, AnEntryKeepsItsIdWhereverItMovesInANewMenu) {
  auto reused = std::make_shared<MenuEntry>("Rank: 1", nullptr);
  auto first = std::make_unique<Menu>();
  first->addEntry(reused);
  std::vector<MenuItem> before = menuItems(first.get());
  first.reset();  // lets the entry go, as the item does with a replaced menu
  Menu second;
  second.addEntry(std::make_shared<MenuEntry>("new", nullptr));
  second.addSeparator();
  second.addEntry(reused);
  std::vector<MenuItem> after = menuItems(&second);
  // The root comes first, then "new", the separator and the reused entry, which makes four; the
  // size is asserted because index 3 is read next.
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[3].id, static_cast<std::int32_t>(reused->id()));
  // The same entry was at index 1 of the first list, right after the root. The whole items are
  // compared, so the properties must have stayed the same too.
  EXPECT_EQ(after[3], before[1]);
}

TEST_F(MenuLayoutTest, GroupPropertiesListKnownIdsInTheOrderAsked) {
  struct Case {
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    std::string expected;
  };
  auto rankId = static_cast<std::int32_t>(rank->id());
  auto quitId = static_cast<std::int32_t>(quit->id());
  // The answer follows the order of the ids asked for, not that of the menu: quit comes before
  // rank here. An unknown id is left out, while a known one without any of the named properties
  // stays, with an empty dictionary.
  const Case cases[] = {
      {{quitId, 424242, rankId},
       {},
       "[(" + id(quit) + ", {'label': <'Quit'>}), (" + id(rank) + ", {'label': <'Rank__1'>})]"},
      {{rankId, 0}, {"children-display"}, "[(" + id(rank) + ", @a{sv} {}), (0, {'children-display': <'submenu'>})]"},
      {{424242}, {}, "@a(ia{sv}) []"},
  };
  for (const Case& example : cases)
    EXPECT_EQ(printed(groupPropertiesVariant(items(), example.ids, example.names)), example.expected);
  // No ids: every item, the root first.
  VariantPointer all = groupPropertiesVariant(items(), {}, {});
  EXPECT_EQ(g_variant_n_children(all.get()), items().size());
}

TEST_F(MenuLayoutTest, PropertyValueFallsBackToTheDefaultsOfDbusmenu) {
  std::vector<MenuItem> all = items();
  // The items are references into the list, so the list is kept in a variable that outlives them.
  const MenuItem& rankItem = *findMenuItem(all, static_cast<std::int32_t>(rank->id()));
  const MenuItem& separator = *findMenuItem(all, std::stoi(separators[0]));
  EXPECT_EQ(propertyValue(rankItem, "label"), MenuPropertyValue(std::string("Rank__1")));
  EXPECT_EQ(propertyValue(rankItem, "type"), MenuPropertyValue(std::string("standard")));
  EXPECT_EQ(propertyValue(rankItem, "enabled"), MenuPropertyValue(true));
  EXPECT_EQ(propertyValue(rankItem, "visible"), MenuPropertyValue(true));
  EXPECT_EQ(propertyValue(separator, "type"), MenuPropertyValue(std::string("separator")));
  EXPECT_EQ(propertyValue(separator, "label"), MenuPropertyValue(std::string()));
  // Only a name without a default gives nothing; a known property left out of the layout gives its
  // default, as "enabled" does above.
  EXPECT_EQ(propertyValue(rankItem, "no-such-property"), std::nullopt);
}

TEST(MenuItems, NoMenuIsAnEmptyRoot) {
  EXPECT_EQ(printed(menuLayoutVariant(menuItems(nullptr), 0, -1, {})),
            "(0, {'children-display': <'submenu'>}, @av [])");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
