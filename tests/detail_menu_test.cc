/*
 * Drives the delegate from launch through an answered request to the menu's rows, on an in-memory
 * platform. Seven entries with the figures outlast a menu: they are in none before the first
 * answer, and a later answer builds a new menu around the same entries.
 */
#include "data/ticker_bodies.h"
#include "support/delegate_fixture.h"

namespace quillbar::testing {
namespace {

using DetailMenu = DelegateFixture;

TEST_F(DetailMenu, AFullRecordGivesTheFourteenRowsInOrder) {
  launchAndAnswer(kGoodBody);
  EXPECT_EQ(rows(), kGoodBodyMenuRows);
}

TEST_F(DetailMenu, ARecordWithNoneOfTheKeysShowsEveryDefault) {
  launchAndAnswer("[{}]");
  EXPECT_EQ(rows(), (std::vector<std::string>{"??? BTC", "---", "1h: ???%", "24h: ???%", "7d: ???%", "---",
                                              "Market Cap: $0.00", "Rank: ???", "---", "Updated: 1/01/2018 00:00 AM",
                                              "---", "Developer: Brannoch", "---", "Quit"}));
}

TEST_F(DetailMenu, TextsThatAreNoNumbersShowNoFigure) {
  launchAndAnswer(R"([{"market_cap_usd":"1.2e","last_updated":" 1514764800","rank":7,"price_btc":"abc"}])");
  EXPECT_EQ(rows().at(0), "abc BTC");
  EXPECT_EQ(rows().at(6), "Market Cap: ???");
  EXPECT_EQ(rows().at(7), "Rank: ???");
  EXPECT_EQ(rows().at(9), "Updated: ???");
}

class UpdateTimeThatNamesNoInstant : public DelegateFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpdateTimeThatNamesNoInstant, ShowsNoDate) {
  launchAndAnswer(std::string(R"([{"last_updated":")") + GetParam() + R"("}])");
  EXPECT_EQ(rows().at(9), "Updated: ???");
}

INSTANTIATE_TEST_SUITE_P(NotANumberAndInfinity, UpdateTimeThatNamesNoInstant,
                         ::testing::Values("nan", "-nan", "inf", "-Infinity", "1e400"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(DetailMenu, ASecondAnswerReusesTheSevenEntriesInANewMenu) {
  launchAndAnswer(kGoodBody);
  // Only the entries are kept: holding the first menu would keep them in it.
  const auto firstRows = item().menu()->rows();
  std::weak_ptr<platform::Menu> firstMenu = item().menu();

  // The first request is answered already; advancing the timers brings the second one, which the
  // next line answers.
  memory.timers.advance(300);
  memory.http.answerOldest(kLaterBody);  // throws if an entry were still in the first menu
  // Expired means that nothing holds the old menu any longer once the item has the new one.
  EXPECT_TRUE(firstMenu.expired());
  const auto& secondRows = item().menu()->rows();
  ASSERT_EQ(secondRows.size(), 14U);
  for (std::size_t row : {0, 2, 3, 4, 6, 7, 9}) EXPECT_EQ(secondRows[row], firstRows[row]) << "row " << row;
  // The author line and Quit belong to one menu only and are made anew.
  for (std::size_t row : {11, 13}) EXPECT_NE(secondRows[row], firstRows[row]) << "row " << row;
  EXPECT_EQ(rows().at(7), "Rank: 6");
  // 1514851200 is 86400 seconds after the first body's time, hence one day later.
  EXPECT_EQ(rows().at(9), "Updated: 1/02/2018 00:00 AM");
}

TEST_F(DetailMenu, TheFirstAnswerMovesTheEntriesIntoTheMenuForTheFirstTime) {
  launch();
  EXPECT_EQ(delegate->btc->menu(), nullptr);
  memory.http.answerOldest(kGoodBody);
  EXPECT_EQ(delegate->btc->menu(), item().menu().get());
}

}  // namespace
}  // namespace quillbar::testing
