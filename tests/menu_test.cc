#include "platform/menu.h"

#include <gtest/gtest.h>

namespace quillbar::platform {
namespace {

TEST(Menu, AnEntryJoinsASecondMenuOnlyAfterTheFirstLetsItGo) {
  auto entry = std::make_shared<MenuEntry>("Rank: 7", nullptr);
  auto first = std::make_unique<Menu>();
  first->addEntry(entry);
  Menu second;
  EXPECT_THROW(second.addEntry(entry), EntryInAnotherMenu);

  // Destroying the menu is what lets the entry go; the test's own shared_ptr keeps the entry alive
  // for the second attempt.
  first.reset();
  EXPECT_NO_THROW(second.addEntry(entry));
  EXPECT_EQ(entry->menu(), &second);
}

TEST(Menu, TellsItsListenerOfNewRowsAndRetitledEntries) {
  auto entry = std::make_shared<MenuEntry>("", nullptr);
  Menu menu;
  int changes = 0;
  menu.setChangeListener([&changes] { ++changes; });
  menu.addEntry(entry);
  menu.addSeparator();
  entry->setTitle("Rank: 7");
  // One call each for the added entry, the separator and the new title.
  EXPECT_EQ(changes, 3);
}

TEST(Menu, ItsDetailsAreTheRowsBeforeTheMarkOrAllWithoutOne) {
  Menu menu;
  menu.addEntry(std::make_shared<MenuEntry>("Rank: 7", nullptr));
  menu.addSeparator();
  EXPECT_EQ(menu.detailRows().size(), 2U);
  menu.markDetailsEnd();
  menu.addEntry(std::make_shared<MenuEntry>("Quit", [] {}));
  EXPECT_EQ(menu.detailRows().size(), 2U);
  EXPECT_EQ(menu.rows().size(), 3U);
}

TEST(Menu, RowIdsAreUniqueAndNeverTheRoot) {
  Menu menu;
  auto entry = std::make_shared<MenuEntry>("a", nullptr);
  menu.addEntry(entry);
  menu.addSeparator();
  const auto separatorId = std::get<MenuSeparator>(menu.rows()[1]).id;
  EXPECT_NE(entry->id(), 0U);
  EXPECT_NE(separatorId, 0U);
  EXPECT_NE(entry->id(), separatorId);
}

TEST(MenuEntry, ChoosingRunsTheActionAndAnEntryWithoutOneDoesNothing) {
  int runs = 0;
  MenuEntry quit("Quit", [&runs] { ++runs; });
  MenuEntry author("Developer: Brannoch", nullptr);
  quit.choose();
  author.choose();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(author.hasAction());
}

}  // namespace
}  // namespace quillbar::platform
