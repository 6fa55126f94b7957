#include "fuzz/display_expectations.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <variant>

#include "fuzz/figure_texts.h"

namespace quillbar::fuzzing {
namespace {

using EntryField = std::shared_ptr<platform::MenuEntry> AppDelegate::*;
using Entry = std::shared_ptr<platform::MenuEntry>;

constexpr std::array<EntryField, 7> kDetailEntries{&AppDelegate::btc,
                                                   &AppDelegate::percentChange1h,
                                                   &AppDelegate::percentChange24h,
                                                   &AppDelegate::percentChange7d,
                                                   &AppDelegate::marketCap,
                                                   &AppDelegate::rank,
                                                   &AppDelegate::updated};

enum class Figure { AsReceived, Money, Date };

// One row of the fourteen: a detail entry and how its title is made, or
// (with no entry) a separator or one of the closing rows.
struct ShowingRow {
  EntryField entry;
  const char* key;
  const char* fallback;  // the text used when the key holds no string
  const char* prefix;    // the whole title of a closing row; none for a separator
  const char* suffix;
  Figure figure;
  bool quits = false;
};

constexpr ShowingRow kSeparator{};
constexpr ShowingRow kAuthorLine{.prefix = "Developer: Brannoch"};
constexpr ShowingRow kQuit{.prefix = "Quit", .quits = true};

const std::array<ShowingRow, 14> kShowingRows{{
    {&AppDelegate::btc, "price_btc", "???", "", " BTC", Figure::AsReceived},
    kSeparator,
    {&AppDelegate::percentChange1h, "percent_change_1h", "???", "1h: ", "%", Figure::AsReceived},
    {&AppDelegate::percentChange24h, "percent_change_24h", "???", "24h: ", "%", Figure::AsReceived},
    {&AppDelegate::percentChange7d, "percent_change_7d", "???", "7d: ", "%", Figure::AsReceived},
    kSeparator,
    {&AppDelegate::marketCap, "market_cap_usd", "0.0", "Market Cap: ", "", Figure::Money},
    {&AppDelegate::rank, "rank", "???", "Rank: ", "", Figure::AsReceived},
    kSeparator,
    {&AppDelegate::updated, "last_updated", "1514764800", "Updated: ", "", Figure::Date},
    kSeparator,
    kAuthorLine,
    kSeparator,
    kQuit,
}};

const std::array<ShowingRow, 3> kWaitingRows{{kAuthorLine, kSeparator, kQuit}};

std::string textOf(const nlohmann::json& record, const char* key, const char* fallback) {
  auto value = record.find(key);
  return value != record.end() && value->is_string() ? value->get<std::string>() : fallback;
}

// Whether the figure is the received text written as money or as a date,
// or "???" where the text is no number. "???" may also stand for infinity
// and NaN, which are numbers to strtod but no amount or instant.
bool isFigureOf(const std::string& figure, const std::string& text, Figure kind) {
  if (kind == Figure::AsReceived) return figure == text;
  std::optional<double> value = receivedNumber(text);
  if (!value || figure == "???") return figure == "???" && (!value || !std::isfinite(*value));
  return kind == Figure::Money ? showsMoney(figure, *value) : showsDate(figure, *value);
}

// The title between the row's prefix and suffix.
std::optional<std::string> figureIn(const std::string& title, const ShowingRow& row) {
  std::string_view prefix = row.prefix, suffix = row.suffix;
  if (title.size() < prefix.size() + suffix.size() || !title.starts_with(prefix) || !title.ends_with(suffix)) {
    return std::nullopt;
  }
  return title.substr(prefix.size(), title.size() - prefix.size() - suffix.size());
}

std::string inQuotes(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The menu row by row against the layout; the record gives the figures.
void expectRows(const testing::MemoryStatusItem& item, const AppDelegate& delegate, std::span<const ShowingRow> layout,
                const nlohmann::json* record) {
  if (!item.menu()) fail("the status item has no menu");
  const platform::Menu& menu = *item.menu();
  if (menu.rows().size() != layout.size()) {
    fail("the menu has " + std::to_string(menu.rows().size()) + " rows, not " + std::to_string(layout.size()));
  }
  std::set<std::uint32_t> ids;
  for (std::size_t index = 0; index < layout.size(); ++index) {
    const ShowingRow& row = layout[index];
    const platform::MenuRow& shown = menu.rows()[index];
    std::string where = "row " + std::to_string(index) + ": ";
    if (row.prefix == nullptr) {
      const auto* separator = std::get_if<platform::MenuSeparator>(&shown);
      if (!separator) fail(where + "not a separator");
      if (!ids.insert(separator->id).second) fail(where + "an id used twice");
      continue;
    }
    const auto* entry = std::get_if<Entry>(&shown);
    if (!entry || !*entry) fail(where + "not an entry");
    if (!ids.insert((*entry)->id()).second) fail(where + "an id used twice");
    if ((*entry)->menu() != &menu) fail(where + "the entry does not know its menu");
    const std::string& title = (*entry)->title();
    if (row.entry == nullptr) {
      if (title != row.prefix) fail(where + inQuotes(title) + " is not " + inQuotes(row.prefix));
      if ((*entry)->hasAction() != row.quits) fail(where + "only Quit has an action");
      continue;
    }
    if (*entry != delegate.*row.entry || (*entry)->hasAction()) fail(where + "not the delegate's entry");
    std::string text = textOf(*record, row.key, row.fallback);
    std::optional<std::string> figure = figureIn(title, row);
    if (!figure || !isFigureOf(*figure, text, row.figure)) {
      fail(where + inQuotes(title) + " does not show " + row.key + " " + inQuotes(text));
    }
  }
}

}  // namespace

void fail(const std::string& what) {
  std::fprintf(stderr, "display expectation failed: %s\n", what.c_str());
  std::abort();
}

void expectWaiting(const testing::MemoryStatusItem& item, const AppDelegate& delegate) {
  if (item.text() != "Fetching price...") {
    fail("waiting, but the status text is " + inQuotes(item.text().value_or("(none)")));
  }
  expectRows(item, delegate, kWaitingRows, nullptr);
  for (EntryField field : kDetailEntries) {
    if ((delegate.*field)->menu() != nullptr) fail("a detail entry is in a menu while waiting");
  }
}

void expectShowing(const testing::MemoryStatusItem& item, const AppDelegate& delegate, const nlohmann::json& record) {
  std::string name = textOf(record, "name", "-");
  std::string price = textOf(record, "price_usd", "0.00");
  std::string text = item.text().value_or("");
  if (!text.starts_with(name + ": ") || !isFigureOf(text.substr(name.size() + 2), price, Figure::Money)) {
    fail("the status text " + inQuotes(text) + " is not name " + inQuotes(name) + " and price " + inQuotes(price));
  }
  expectRows(item, delegate, kShowingRows, &record);
}

}  // namespace quillbar::fuzzing
