/*
 * Checks when a TextStatusItem writes a line, using a real BarOutput on a pipe. Setting the text
 * or menu only schedules work; the line is written once the GLib main loop runs, so several steps
 * taken before that make one line. The tests change the item, drain the loop with linesWhenIdle
 * and compare everything the pipe has received since the test began.
 */
#include "platform/linux/text_bar/text_status_item.h"

#include <glib.h>

#include <memory>
#include <string>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/ticker_bodies.h"
#include "text_bar/menu_rows.h"
#include "text_bar/pipe_ends.h"

namespace quillbar::testing {
namespace {

using platform::Menu;
using platform::MenuEntry;
using platform::linux_desktop::BarOutput;
using platform::linux_desktop::TextBarFormat;
using platform::linux_desktop::TextStatusItem;
using ::testing::ElementsAre;
using ::testing::SizeIs;

class TextStatusItemTest : public ::testing::Test {
 protected:
  TextStatusItem& itemFor(TextBarFormat format) {
    item_ = std::make_unique<TextStatusItem>(format, std::make_shared<BarOutput>(bar_.writeEnd(), BarOutput::Ends{}));
    return *item_;
  }

  // What the bar has read once the main loop has nothing more to do.
  std::vector<std::string> linesWhenIdle() {
    // Without blocking, each call dispatches what is ready and returns false when nothing was,
    // which ends the loop.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return bar_.lines();
  }

  // The steps of a display update, in the order the logic takes them.
  static void showTicker(TextStatusItem& item, const std::string& text, const std::vector<std::string>& rows) {
    // The empty menu is a passing state that must not reach the bar. No main loop iteration
    // happens between these three calls, so only the final state is written.
    item.setMenu(std::make_shared<Menu>());
    item.setText(text);
    item.setMenu(menuOf(rows));
  }

 private:
  // Declared before the item so that it is destroyed after it, and the descriptor stays open for
  // as long as the item can write.
  PipeEnds bar_;
  std::unique_ptr<TextStatusItem> item_;
};

// The menu must start with an entry: std::get throws if the first row is a separator, and front()
// needs at least one row.
std::shared_ptr<MenuEntry> firstEntry(const Menu& menu) {
  return std::get<std::shared_ptr<MenuEntry>>(menu.rows().front());
}

TEST_F(TextStatusItemTest, TheStepsOfOneUpdateMakeOneLine) {
  TextStatusItem& item = itemFor(TextBarFormat::kPlain);
  item.setText("Fetching price...");
  item.setMenu(menuOf(kClosingRows));
  EXPECT_THAT(linesWhenIdle(), ElementsAre("Fetching price..."));

  showTicker(item, "Quillar: $3.42", kGoodBodyMenuRows);
  EXPECT_THAT(linesWhenIdle(), ElementsAre("Fetching price...", "Quillar: $3.42"));
}

TEST_F(TextStatusItemTest, AnUpdateThatChangesNothingShownWritesNothing) {
  TextStatusItem& item = itemFor(TextBarFormat::kWaybar);
  showTicker(item, "Quillar: $3.42", kGoodBodyMenuRows);
  ASSERT_THAT(linesWhenIdle(), SizeIs(1));
  showTicker(item, "Quillar: $3.42", kGoodBodyMenuRows);
  EXPECT_THAT(linesWhenIdle(), SizeIs(1));
}

TEST_F(TextStatusItemTest, ARetitledEntryOfTheShownMenuMakesALine) {
  TextStatusItem& item = itemFor(TextBarFormat::kWaybar);
  auto menu = menuOf({"Rank: 7", "---", "Developer: Brannoch", "---", "Quit"});
  item.setText("Quillar: $3.42");
  item.setMenu(menu);
  // Lets the first line out; otherwise the new title would be folded into it and only "Rank: 6"
  // would appear.
  linesWhenIdle();
  firstEntry(*menu)->setTitle("Rank: 6");
  EXPECT_THAT(linesWhenIdle(), ElementsAre(R"({"text":"Quillar: $3.42","tooltip":"Rank: 7","class":"showing"})",
                                           R"({"text":"Quillar: $3.42","tooltip":"Rank: 6","class":"showing"})"));
}

TEST_F(TextStatusItemTest, AMenuItLetGoNoLongerReachesIt) {
  TextStatusItem& item = itemFor(TextBarFormat::kWaybar);
  auto old = menuOf({"Rank: 7", "---", "Developer: Brannoch", "---", "Quit"});
  item.setMenu(old);
  item.setMenu(menuOf(kClosingRows));
  linesWhenIdle();
  firstEntry(*old)->setTitle("Rank: 6");
  // Asks the loop and not the pipe, because a line scheduled needlessly would be unchanged and so
  // leave no trace in the output.
  EXPECT_FALSE(g_main_context_pending(nullptr)) << "a line was scheduled for a menu no longer shown";
}

}  // namespace
}  // namespace quillbar::testing
