#include "app/app_delegate.h"

namespace quillbar {

std::string AppDelegate::formatCurrency(double value) const {
  // The service's figures are US dollars; only the way money is written
  // follows the user's locale.
  return platform_.textFormatting.formatMoney(value, {.currencyCode = "USD", .maximumFractionDigits = 2});
}

}  // namespace quillbar
