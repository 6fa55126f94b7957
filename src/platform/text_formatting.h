#pragma once

#include <string>
#include <string_view>

namespace quillbar::platform {

struct MoneyStyle {
  std::string currencyCode;  // ISO 4217, the currency the figure is in
  int maximumFractionDigits;
};

// Number and date text in the user's locale.
class TextFormatting {
 public:
  virtual ~TextFormatting() = default;

  // The value as money in the currency of the style, written with the
  // conventions of the user's locale for money.
  virtual std::string formatMoney(double value, const MoneyStyle& style) = 0;
  // The instant, seconds after 1970-01-01T00:00:00Z, in the user's current
  // time zone, with the pattern's fields in the user's locale for time.
  virtual std::string formatDate(double secondsSince1970, std::string_view pattern) = 0;
};

}  // namespace quillbar::platform
