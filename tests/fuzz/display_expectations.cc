#include "fuzz/display_expectations.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <variant>

#include "fuzz/figure_texts.h"
#include "fuzz/received_texts.h"

namespace quillbar::fuzzing {
namespace {

using Entry = std::shared_ptr<platform::MenuEntry>;
using EntryField = Entry DetailEntries::*;

constexpr std::array<EntryField, 7> kDetailEntries{&DetailEntries::btc,
                                                   &DetailEntries::percentChange1h,
                                                   &DetailEntries::percentChange24h,
                                                   &DetailEntries::percentChange7d,
                                                   &DetailEntries::marketCap,
                                                   &DetailEntries::rank,
                                                   &DetailEntries::updated};

enum class Figure { AsReceived, Money, Date };

// One row of the fourteen: a detail entry and how its title is made, or
// (with no entry) a separator or one of the closing rows.
// Each field has its default, so that clang 19 takes the closing rows'
// designated initialisers as complete.
struct ShowingRow {
  EntryField entry = nullptr;
  const char* key = nullptr;
  const char* fallback = nullptr;  // what stands for the figure when the key holds no string
  const char* prefix = nullptr;    // the whole title of a closing row; none for a separator
  const char* suffix = nullptr;
  Figure figure = Figure::AsReceived;
  bool quits = false;
};

constexpr ShowingRow kSeparator{};
constexpr ShowingRow kAuthorLine{.prefix = "Developer: Brannoch"};
constexpr ShowingRow kQuit{.prefix = "Quit", .quits = true};

const std::array<ShowingRow, 14> kShowingRows{{
    {&DetailEntries::btc, "price_btc", "???", "", " BTC", Figure::AsReceived},
    kSeparator,
    {&DetailEntries::percentChange1h, "percent_change_1h", "???", "1h: ", "%", Figure::AsReceived},
    {&DetailEntries::percentChange24h, "percent_change_24h", "???", "24h: ", "%", Figure::AsReceived},
    {&DetailEntries::percentChange7d, "percent_change_7d", "???", "7d: ", "%", Figure::AsReceived},
    kSeparator,
    {&DetailEntries::marketCap, "market_cap_usd", "???", "Market Cap: ", "", Figure::Money},
    {&DetailEntries::rank, "rank", "???", "Rank: ", "", Figure::AsReceived},
    kSeparator,
    {&DetailEntries::updated, "last_updated", "???", "Updated: ", "", Figure::Date},
    kSeparator,
    kAuthorLine,
    kSeparator,
    kQuit,
}};

const std::array<ShowingRow, 3> kWaitingRows{{kAuthorLine, kSeparator, kQuit}};

std::optional<std::string> textOf(const nlohmann::json& record, const char* key) {
  auto value = record.find(key);
  if (value == record.end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Whether the figure is the received text (as the display shows received
// texts, or written as money or as a date), or the fallback where no text
// was received. A money or date figure is "???" exactly where the text is
// no number, or infinity or NaN, which are numbers to strtod but no amount
// or instant.
bool isFigureOf(const std::string& figure, const std::optional<std::string>& received, const char* fallback,
                Figure kind) {
  if (!received) return figure == fallback;
  const std::string& text = *received;
  if (kind == Figure::AsReceived) return figure == expectedShownText(text);
  std::optional<double> value = receivedNumber(text);
  if (!value || !std::isfinite(*value)) return figure == "???";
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
void expectRows(const testing::MemoryStatusItem& item, const DetailEntries& entries, std::span<const ShowingRow> layout,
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
    if (*entry != entries.*row.entry || (*entry)->hasAction()) fail(where + "not the display's entry");
    std::optional<std::string> text = textOf(*record, row.key);
    std::optional<std::string> figure = figureIn(title, row);
    if (!figure || !isFigureOf(*figure, text, row.fallback, row.figure)) {
      fail(where + inQuotes(title) + " does not show " + row.key + " " + inQuotes(text.value_or("(none)")));
    }
  }
}

}  // namespace

void fail(const std::string& what) {
  std::fprintf(stderr, "display expectation failed: %s\n", what.c_str());
  std::abort();
}

void expectWaiting(const testing::MemoryStatusItem& item, const DetailEntries& entries) {
  if (item.text() != "Fetching price...") {
    fail("waiting, but the status text is " + inQuotes(item.text().value_or("(none)")));
  }
  expectRows(item, entries, kWaitingRows, nullptr);
  for (EntryField field : kDetailEntries) {
    if ((entries.*field)->menu() != nullptr) fail("a detail entry is in a menu while waiting");
  }
}

void expectShowing(const testing::MemoryStatusItem& item, const DetailEntries& entries, const nlohmann::json& record) {
  std::optional<std::string> received = textOf(record, "name");
  std::string name = received ? expectedShownText(*received) : "-";
  std::optional<std::string> price = textOf(record, "price_usd");
  std::string text = item.text().value_or("");
  if (!text.starts_with(name + ": ") || !isFigureOf(text.substr(name.size() + 2), price, "???", Figure::Money)) {
    fail("the status text " + inQuotes(text) + " is not name " + inQuotes(name) + " and price " +
         inQuotes(price.value_or("(none)")));
  }
  expectRows(item, entries, kShowingRows, &record);
}

}  // namespace quillbar::fuzzing
