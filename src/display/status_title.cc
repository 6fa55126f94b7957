/*
 * Joins the coin's name, or "-" when there is none, and its price as money into the status text,
 * and leaves early when the delegate has no item.
 */
#include "display/status_title.h"

#include "app/app_delegate.h"
#include "display/unconvertible.h"
#include "ticker/parse_number.h"

namespace quillbar {

void showStatusTitle(AppDelegate& delegate, const TickerRecord& record) {
  std::string priceText = fieldText(record, "price_usd").value_or("0.00");
  std::string name = fieldText(record, "name").value_or("-");
  if (!delegate.item) return;
  std::optional<double> price = parseNumber(priceText);
  std::string money = price ? delegate.formatCurrency(*price) : std::string(kUnconvertible);
  delegate.item->setText(name + ": " + money);
}

}  // namespace quillbar
