#include "display/figure_formatter.h"

#include <cmath>

#include "display/fixed_texts.h"
#include "ticker/parse_number.h"

namespace quillbar {
namespace {

std::string orUnknown(std::string text) { return text.empty() ? std::string(fixed_texts::kUnknownFigure) : text; }

// "nan", "inf" and "1e400" read as numbers, but name no amount and no
// instant.
std::optional<double> finiteNumber(const std::optional<std::string>& received) {
  std::optional<double> value = received ? parseNumber(*received) : std::nullopt;
  return value && std::isfinite(*value) ? value : std::nullopt;
}

}  // namespace

FigureFormatter::FigureFormatter(platform::TextFormatting& textFormatting) : textFormatting_(textFormatting) {}

std::string FigureFormatter::formatCurrency(double value) const {
  // The service's figures are US dollars; only the way money is written
  // follows the user's locale.
  return orUnknown(textFormatting_.formatMoney(value, {.currencyCode = "USD", .maximumFractionDigits = 2}));
}

std::string FigureFormatter::formatUpdateTime(double secondsSince1970) const {
  // The hour stays on the 24-hour clock although the day-period marker
  // follows it.
  return orUnknown(textFormatting_.formatDate(secondsSince1970, "M/dd/yyyy HH:mm a"));
}

std::string FigureFormatter::moneyText(const std::optional<std::string>& received) const {
  std::optional<double> value = finiteNumber(received);
  return value ? formatCurrency(*value) : std::string(fixed_texts::kUnknownFigure);
}

std::string FigureFormatter::updateTimeText(const std::optional<std::string>& received) const {
  std::optional<double> seconds = finiteNumber(received);
  return seconds ? formatUpdateTime(*seconds) : std::string(fixed_texts::kUnknownFigure);
}

}  // namespace quillbar
