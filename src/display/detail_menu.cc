#include "display/detail_menu.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "app/app_delegate.h"
#include "app/menu_rows.h"
#include "display/unconvertible.h"
#include "ticker/parse_number.h"

namespace quillbar {
namespace {

using EntryField = std::shared_ptr<platform::MenuEntry> AppDelegate::*;

// How one entry's title is made: the received text, or its default, turned
// into the part between prefix and suffix.
struct DetailTitle {
  EntryField entry;
  const char* key;
  const char* defaultText;
  const char* prefix;
  const char* suffix;
  std::string (*figure)(const AppDelegate&, const std::string& text);
};

std::string asReceived(const AppDelegate&, const std::string& text) { return text; }

std::string asMoney(const AppDelegate& delegate, const std::string& text) {
  std::optional<double> value = parseNumber(text);
  return value ? delegate.formatCurrency(*value) : std::string(kUnconvertible);
}

// "nan" and "inf" read as numbers, but name no instant: a date made of them
// would be one that was never received.
std::string asUpdateTime(const AppDelegate& delegate, const std::string& text) {
  std::optional<double> seconds = parseNumber(text);
  return seconds && std::isfinite(*seconds) ? delegate.formatUpdateTime(*seconds) : std::string(kUnconvertible);
}

// In the order the titles are made; rank comes before the market cap here
// although it follows it in the menu.
constexpr std::array<DetailTitle, 7> kDetailTitles{{
    {&AppDelegate::btc, "price_btc", "???", "", " BTC", asReceived},
    {&AppDelegate::percentChange1h, "percent_change_1h", "???", "1h: ", "%", asReceived},
    {&AppDelegate::percentChange24h, "percent_change_24h", "???", "24h: ", "%", asReceived},
    {&AppDelegate::percentChange7d, "percent_change_7d", "???", "7d: ", "%", asReceived},
    {&AppDelegate::rank, "rank", "???", "Rank: ", "", asReceived},
    {&AppDelegate::marketCap, "market_cap_usd", "0.0", "Market Cap: ", "", asMoney},
    {&AppDelegate::updated, "last_updated", "1514764800", "Updated: ", "", asUpdateTime},
}};

}  // namespace

void resetMenu(AppDelegate& delegate) {
  if (delegate.item) delegate.item->setMenu(std::make_shared<platform::Menu>());
}

void showDetailEntries(AppDelegate& delegate, const TickerRecord& record) {
  for (const DetailTitle& detail : kDetailTitles) {
    std::string text = fieldText(record, detail.key).value_or(detail.defaultText);
    // Converted before the entry is looked at, on every update.
    std::string title = detail.prefix + detail.figure(delegate, text) + detail.suffix;
    if (const auto& entry = delegate.*detail.entry) entry->setTitle(std::move(title));
  }
}

void rebuildMenu(AppDelegate& delegate) {
  auto menu = std::make_shared<platform::Menu>();
  auto addEntry = [&menu](const std::shared_ptr<platform::MenuEntry>& entry) {
    if (entry) menu->addEntry(entry);
  };
  addEntry(delegate.btc);
  menu->addSeparator();
  addEntry(delegate.percentChange1h);
  addEntry(delegate.percentChange24h);
  addEntry(delegate.percentChange7d);
  menu->addSeparator();
  addEntry(delegate.marketCap);
  addEntry(delegate.rank);
  menu->addSeparator();
  addEntry(delegate.updated);
  menu->addSeparator();
  addClosingRows(*menu, delegate.shared_from_this());
  if (delegate.item) delegate.item->setMenu(std::move(menu));
}

}  // namespace quillbar
