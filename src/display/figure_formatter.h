#pragma once

#include <optional>
#include <string>

#include "platform/text_formatting.h"

namespace quillbar {

// Money and date texts in the user's locale. Wherever a figure would be
// made up (no text received, a text that is no number or no finite one, or
// no text from the formatter) the figure reads "???" instead.
class FigureFormatter {
 public:
  explicit FigureFormatter(platform::TextFormatting& textFormatting);

  // The value as US dollars written as money in the user's locale, with at
  // most two digits after the decimal mark.
  std::string formatCurrency(double value) const;
  // The instant, in seconds since 1970-01-01T00:00:00Z, in the user's time
  // zone, as "M/dd/yyyy HH:mm a".
  std::string formatUpdateTime(double secondsSince1970) const;

  // formatCurrency of a received decimal text.
  std::string moneyText(const std::optional<std::string>& received) const;
  // formatUpdateTime of a received decimal text.
  std::string updateTimeText(const std::optional<std::string>& received) const;

 private:
  platform::TextFormatting& textFormatting_;
};

}  // namespace quillbar
