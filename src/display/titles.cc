/*
 * Turns a record's received texts into finished display strings: the name and plain figures go
 * through shownText, money and the update time through the formatter, and labels and units are
 * joined on afterwards.
 */
#include "display/titles.h"

#include "display/fixed_texts.h"
#include "display/shown_text.h"

namespace quillbar {

std::string statusTitle(const TickerRecord& record, const FigureFormatter& formatter) {
  std::optional<std::string> received = fieldText(record, "name");
  // shownText closes its isolates before ": " and the price follow.
  std::string name = received ? shownText(*received) : "-";
  return name + ": " + formatter.moneyText(fieldText(record, "price_usd"));
}

DetailTitles detailTitles(const TickerRecord& record, const FigureFormatter& formatter) {
  auto text = [&record](const char* key) {
    std::optional<std::string> received = fieldText(record, key);
    return received ? shownText(*received) : std::string(fixed_texts::kUnknownFigure);
  };
  return {
      .btc = text("price_btc") + " BTC",
      .percentChange1h = "1h: " + text("percent_change_1h") + "%",
      .percentChange24h = "24h: " + text("percent_change_24h") + "%",
      .percentChange7d = "7d: " + text("percent_change_7d") + "%",
      .marketCap = "Market Cap: " + formatter.moneyText(fieldText(record, "market_cap_usd")),
      .rank = "Rank: " + text("rank"),
      .updated = "Updated: " + formatter.updateTimeText(fieldText(record, "last_updated")),
  };
}

}  // namespace quillbar
