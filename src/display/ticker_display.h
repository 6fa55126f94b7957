#pragma once

#include <memory>

#include "display/detail_fields.h"
#include "display/figure_formatter.h"
#include "platform/menu.h"
#include "platform/status_bar.h"
#include "ticker/ticker_record.h"

namespace quillbar {

using DetailEntries = DetailFields<std::shared_ptr<platform::MenuEntry>>;

// What the user sees: the status item in the panel, its text and its menu,
// and the seven detail entries that every good answer rewrites. The entries
// are made once and reused; every update builds a new menu around them.
class TickerDisplay {
 public:
  TickerDisplay(platform::StatusBar& statusBar, platform::TextFormatting& textFormatting);
  TickerDisplay(const TickerDisplay&) = delete;
  TickerDisplay& operator=(const TickerDisplay&) = delete;

  // Puts the item into the panel reading "Fetching price...", with a menu of
  // the author line and Quit, which runs quit. Without a panel there is no
  // item, and only the entries change from then on.
  void createStatusItem(platform::MenuEntry::Action quit);

  // Whether the status text still reads "Fetching price...": nothing has
  // been shown yet. False without an item.
  bool showsFetchingPrice() const;

  // The display update for one good answer, in this order: an empty menu
  // (which lets the reused entries go), the status text, the detail
  // entries, and the rebuilt menu.
  void showTicker(const TickerRecord& record);

  const std::shared_ptr<platform::StatusItem>& item() const { return item_; }
  const DetailEntries& detailEntries() const { return entries_; }

 private:
  void showStatusTitle(const TickerRecord& record);
  void showDetailEntries(const TickerRecord& record);
  std::shared_ptr<platform::Menu> rebuiltMenu() const;
  // The author line, a separator and Quit, made anew for every menu.
  void addClosingRows(platform::Menu& menu) const;
  void setMenu(std::shared_ptr<platform::Menu> menu);

  platform::StatusBar& statusBar_;
  FigureFormatter formatter_;
  platform::MenuEntry::Action quit_;
  std::shared_ptr<platform::StatusItem> item_;
  DetailEntries entries_;
};

}  // namespace quillbar
