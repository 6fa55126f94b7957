/*
 * Keeps one panel item, its text and its menu in step with the newest ticker record.
 * createStatusItem comes first: it stores the quit action, makes the item and the reusable
 * entries, and sets a first menu without them. After that, showTicker swaps in an empty menu,
 * writes the texts and sets a new menu around the same entries. Without an item the text and menu
 * steps do nothing.
 */
#include "display/ticker_display.h"

#include <string>
#include <utility>

#include "display/fixed_texts.h"
#include "display/titles.h"

namespace quillbar {
namespace {

std::shared_ptr<platform::MenuEntry> untitledEntry() { return std::make_shared<platform::MenuEntry>("", nullptr); }

}  // namespace

TickerDisplay::TickerDisplay(platform::StatusBar& statusBar, platform::TextFormatting& textFormatting)
    : statusBar_(statusBar), formatter_(textFormatting) {}

void TickerDisplay::createStatusItem(platform::MenuEntry::Action quit) {
  // Stored before addClosingRows below runs, which hands quit_ to the Quit row.
  quit_ = std::move(quit);
  item_ = statusBar_.addStatusItem();
  if (item_) item_->setText(std::string(fixed_texts::kFetchingPrice));
  // Outside any menu until the first good answer.
  entries_ = {untitledEntry(), untitledEntry(), untitledEntry(), untitledEntry(),
              untitledEntry(), untitledEntry(), untitledEntry()};
  auto firstMenu = std::make_shared<platform::Menu>();
  addClosingRows(*firstMenu);
  setMenu(std::move(firstMenu));
}

bool TickerDisplay::showsFetchingPrice() const {
  // The status text is the only record of whether an answer has been shown.
  std::optional<std::string> text = item_ ? item_->text() : std::nullopt;
  return text && *text == fixed_texts::kFetchingPrice;
}

void TickerDisplay::showTicker(const TickerRecord& record) {
  setMenu(std::make_shared<platform::Menu>());
  showStatusTitle(record);
  showDetailEntries(record);
  setMenu(rebuiltMenu());
}

void TickerDisplay::showStatusTitle(const TickerRecord& record) {
  if (item_) item_->setText(statusTitle(record, formatter_));
}

void TickerDisplay::showDetailEntries(const TickerRecord& record) {
  // The titles are local to this call, so show can move each one out. Before createStatusItem the
  // entries are null and their titles are dropped.
  DetailTitles titles = detailTitles(record, formatter_);
  auto show = [](const std::shared_ptr<platform::MenuEntry>& entry, std::string& title) {
    if (entry) entry->setTitle(std::move(title));
  };
  show(entries_.btc, titles.btc);
  show(entries_.percentChange1h, titles.percentChange1h);
  show(entries_.percentChange24h, titles.percentChange24h);
  show(entries_.percentChange7d, titles.percentChange7d);
  show(entries_.marketCap, titles.marketCap);
  show(entries_.rank, titles.rank);
  show(entries_.updated, titles.updated);
}

// Gives fourteen rows once the entries exist: the seven entries, four separators added here, and
// the three closing rows. The entries are shared, not copied, so later titles reach the same
// objects.
std::shared_ptr<platform::Menu> TickerDisplay::rebuiltMenu() const {
  auto menu = std::make_shared<platform::Menu>();
  auto add = [&menu](const std::shared_ptr<platform::MenuEntry>& entry) {
    if (entry) menu->addEntry(entry);
  };
  add(entries_.btc);
  menu->addSeparator();
  add(entries_.percentChange1h);
  add(entries_.percentChange24h);
  add(entries_.percentChange7d);
  menu->addSeparator();
  add(entries_.marketCap);
  add(entries_.rank);
  menu->addSeparator();
  add(entries_.updated);
  menu->addSeparator();
  addClosingRows(*menu);
  return menu;
}

void TickerDisplay::addClosingRows(platform::Menu& menu) const {
  menu.markDetailsEnd();
  menu.addEntry(std::make_shared<platform::MenuEntry>(std::string(fixed_texts::kAuthorLine), nullptr));
  menu.addSeparator();
  // quit_ is not moved from, since the Quit row of every later menu needs it again.
  menu.addEntry(std::make_shared<platform::MenuEntry>(std::string(fixed_texts::kQuit), quit_));
}

void TickerDisplay::setMenu(std::shared_ptr<platform::Menu> menu) {
  if (item_) item_->setMenu(std::move(menu));
}

}  // namespace quillbar
