#include "platform/linux/icu_text_formatting.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <ctime>

namespace quillbar::platform::linux_desktop {
namespace {

std::string toUtf8(const icu::UnicodeString& text) {
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

icu::Locale localeOf(const std::string& id) { return icu::Locale::createCanonical(id.c_str()); }

// Instants up to this many seconds from 1970 are placed as they are; one
// beyond (millions of years away) is shown in the zone's offset of now.
constexpr double kLatestInstant = 1e15;

// The host's zone at the instant, as the C library has it at that moment:
// TZ when set (a zone name, a path, or a rule such as CET-1CEST), else
// /etc/localtime, which tzset() reads again once it has been re-pointed or
// replaced. ICU's own detection keeps the first zone it found as its
// default, takes TZ only when it is a zone name, and searches the whole of
// zoneinfo for a copied /etc/localtime at every call. Only the offset is
// kept: the texts name no zone.
std::unique_ptr<icu::TimeZone> hostTimeZoneAt(double secondsSince1970) {
  tzset();
  const bool placeable = std::isfinite(secondsSince1970) && std::fabs(secondsSince1970) < kLatestInstant;
  const std::time_t instant = placeable ? static_cast<std::time_t>(std::floor(secondsSince1970)) : std::time(nullptr);
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return nullptr;
  constexpr int kMillisecondsPerSecond = 1000;
  return std::make_unique<icu::SimpleTimeZone>(static_cast<int32_t>(local.tm_gmtoff * kMillisecondsPerSecond),
                                               icu::UnicodeString::fromUTF8(local.tm_zone ? local.tm_zone : ""));
}

}  // namespace

IcuTextFormatting::IcuTextFormatting(EnvironmentLookup lookup) : lookup_(std::move(lookup)) {}

// Here, where the formatters' type is complete.
IcuTextFormatting::~IcuTextFormatting() = default;

icu::NumberFormat* IcuTextFormatting::moneyFormatter(const MoneyStyle& style) {
  MoneyKey key{userLocaleId(LocaleCategory::Monetary, lookup_), style.currencyCode, style.maximumFractionDigits};
  auto found = moneyFormatters_.find(key);
  if (found != moneyFormatters_.end()) return found->second.get();

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> formatter(
      icu::NumberFormat::createCurrencyInstance(localeOf(std::get<0>(key)), status));
  if (U_FAILURE(status) || !formatter) return nullptr;
  // The currency first: it brings its own fraction digits, which the
  // maximum then caps.
  icu::UnicodeString currency = icu::UnicodeString::fromUTF8(style.currencyCode);
  formatter->setCurrency(currency.getTerminatedBuffer(), status);
  formatter->setMaximumFractionDigits(style.maximumFractionDigits);
  if (U_FAILURE(status)) return nullptr;
  return moneyFormatters_.emplace(std::move(key), std::move(formatter)).first->second.get();
}

std::string IcuTextFormatting::formatMoney(double value, const MoneyStyle& style) {
  icu::NumberFormat* formatter = moneyFormatter(style);
  if (formatter == nullptr) return {};
  icu::UnicodeString text;
  formatter->format(value, text);
  return toUtf8(text);
}

std::string IcuTextFormatting::formatDate(double secondsSince1970, std::string_view pattern) {
  // Made for each text, unlike the money formatters: a date formatter holds
  // its own calendar, symbols and zone for one text in minutes, and is
  // quick to make once the locale's data is loaded.
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern),
                                  localeOf(userLocaleId(LocaleCategory::Time, lookup_)), status);
  if (U_FAILURE(status)) return {};
  // Without a zone the formatter keeps ICU's default one.
  if (auto zone = hostTimeZoneAt(secondsSince1970)) formatter.adoptTimeZone(zone.release());
  icu::UnicodeString text;
  formatter.format(secondsSince1970 * 1000.0, text);
  return toUtf8(text);
}

}  // namespace quillbar::platform::linux_desktop
