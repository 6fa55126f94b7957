/*
 * Checks the menu beneath the status item: its rows before and after an answer, what stands in for
 * figures that are missing or unreadable, and which parts outlive an update. Most tests feed a
 * JSON body through the fixture's show() and read the rows back from the in-memory panel. The last
 * two build their own display, one on a formatter that returns nothing and one with no panel
 * available.
 */
#include "data/ticker_bodies.h"
#include "display/display_fixture.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using DetailMenu = DisplayFixture;

TEST_F(DetailMenu, BeforeAnyAnswerTheMenuIsTheAuthorLineAndQuitAndTheEntriesAreInNoMenu) {
  EXPECT_EQ(item().text(), "Fetching price...");
  EXPECT_EQ(rows(), kFirstMenuRows);
  EXPECT_TRUE(item().menu()->detailRows().empty());
  EXPECT_EQ(display.detailEntries().btc->menu(), nullptr);
  EXPECT_EQ(display.detailEntries().updated->menu(), nullptr);
}

TEST_F(DetailMenu, AFullRecordGivesTheFourteenRowsInOrder) {
  show(kGoodBody);
  EXPECT_EQ(rows(), kGoodBodyMenuRows);
  // The details end before the author line: the separator above it is theirs.
  EXPECT_EQ(item().menu()->detailRows().size(), 11U);
  EXPECT_EQ(display.detailEntries().btc->menu(), item().menu().get());
}

TEST_F(DetailMenu, ARecordWithNoneOfTheKeysShowsNoFigureAnywhere) {
  show("[{}]");
  EXPECT_EQ(rows(), (std::vector<std::string>{"??? BTC", "---", "1h: ???%", "24h: ???%", "7d: ???%", "---",
                                              "Market Cap: ???", "Rank: ???", "---", "Updated: ???", "---",
                                              "Developer: Brannoch", "---", "Quit"}));
}

TEST_F(DetailMenu, TextsThatAreNoNumbersShowNoFigure) {
  // Each value fails in its own way: an exponent without digits, a leading space, and a rank that
  // is a JSON number instead of a string. The bitcoin price is shown as sent, without being read
  // as a number, so "abc" stays.
  show(R"([{"market_cap_usd":"1.2e","last_updated":" 1514764800","rank":7,"price_btc":"abc"}])");
  EXPECT_EQ(rows().at(0), "abc BTC");
  EXPECT_EQ(rows().at(6), "Market Cap: ???");
  EXPECT_EQ(rows().at(7), "Rank: ???");
  EXPECT_EQ(rows().at(9), "Updated: ???");
}

struct UpdateTimeCase {
  const char* description;
  // Pasted unescaped into a JSON string, so it must hold no quote, backslash or control character.
  const char* text;
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class UpdateTimeThatNamesNoInstant : public DisplayFixture, public ::testing::WithParamInterface<UpdateTimeCase> {};

TEST_P(UpdateTimeThatNamesNoInstant, ShowsNoDate) {
  show(std::string(R"([{"last_updated":")") + GetParam().text + R"("}])");
  EXPECT_EQ(rows().at(9), "Updated: ???");
}

INSTANTIATE_TEST_SUITE_P(NotANumberAndInfinity, UpdateTimeThatNamesNoInstant,
                         ::testing::Values(UpdateTimeCase{"not a number", "nan"},
                                           UpdateTimeCase{"negative not a number", "-nan"},
                                           UpdateTimeCase{"infinity", "inf"},
                                           UpdateTimeCase{"negative infinity", "-Infinity"},
                                           UpdateTimeCase{"an overflow", "1e400"}),
                         DescribedCaseName{});

TEST_F(DetailMenu, ASecondAnswerReusesTheSevenEntriesInANewMenu) {
  show(kGoodBody);
  // Only the entries are kept: holding the first menu would keep them in it.
  const auto firstRows = item().menu()->rows();
  // A weak pointer watches the menu without owning it, so it expires once the last owner has let
  // go.
  std::weak_ptr<platform::Menu> firstMenu = item().menu();

  show(kLaterBody);  // throws if an entry were still in the first menu
  EXPECT_TRUE(firstMenu.expired());
  const auto& secondRows = item().menu()->rows();
  ASSERT_EQ(secondRows.size(), 14U);
  // These are the seven entries: bitcoin price, three changes, market cap, rank and update time.
  // The comparison is by identity: rows 11 and 13 read the same in both menus, yet must differ.
  for (std::size_t row : {0, 2, 3, 4, 6, 7, 9}) EXPECT_EQ(secondRows[row], firstRows[row]) << "row " << row;
  for (std::size_t row : {11, 13}) EXPECT_NE(secondRows[row], firstRows[row]) << "row " << row;
  EXPECT_EQ(rows().at(7), "Rank: 6");
  // 1514851200 is 86400 seconds after the first answer's time, hence the next day.
  EXPECT_EQ(rows().at(9), "Updated: 1/02/2018 00:00 AM");
}

TEST_F(DetailMenu, QuitRunsTheActionInEveryMenuAndTheOtherRowsDoNothing) {
  item().choose("Developer: Brannoch");
  item().choose("Quit");
  EXPECT_EQ(quitChosen, 1);
  show(kGoodBody);
  item().choose("Rank: 7");
  item().choose("Developer: Brannoch");
  item().choose("Quit");
  EXPECT_EQ(quitChosen, 2);
}

// A formatter that gives no text: ICU without data for the locale, say.
class SilentTextFormatting final : public platform::TextFormatting {
 public:
  std::string formatMoney(double, const platform::MoneyStyle&) override { return {}; }
  std::string formatDate(double, std::string_view) override { return {}; }
};

// Stands outside the fixture, whose display is already bound to the ICU formatter when it is
// constructed.
TEST(DetailMenuWithoutFormatter, ShowsNoFigureRatherThanAnEmptyText) {
  MemoryStatusBar statusBar;
  SilentTextFormatting silent;
  TickerDisplay display(statusBar, silent);
  display.createStatusItem(nullptr);
  display.showTicker(nlohmann::json::parse(kGoodBody).front());
  EXPECT_EQ(statusBar.lastItem->text(), "Quillar: ???");
  EXPECT_EQ(statusBar.lastItem->menuRows().at(6), "Market Cap: ???");
  EXPECT_EQ(statusBar.lastItem->menuRows().at(9), "Updated: ???");
}

TEST(DetailMenuWithoutPanel, StillRewritesTheEntries) {
  MemoryPlatform memory;
  // Cleared before createStatusItem(), which then leaves the display without an item.
  memory.statusBar.panelAvailable = false;
  TickerDisplay display(memory.statusBar, memory.textFormatting);
  display.createStatusItem(nullptr);
  EXPECT_FALSE(display.item());
  EXPECT_FALSE(display.showsFetchingPrice());
  display.showTicker(nlohmann::json::parse(kGoodBody).front());
  // The entries belong to the display and not to the item, so their titles change even with no
  // menu to show them. Both titles checked here carry text as sent, independent of locale and time
  // zone.
  EXPECT_EQ(display.detailEntries().btc->title(), "0.00008123 BTC");
  EXPECT_EQ(display.detailEntries().rank->title(), "Rank: 7");
}

}  // namespace
}  // namespace quillbar::testing
