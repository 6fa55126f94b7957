#include "platform/linux/icu_text_formatting.h"

#include <memory>
#include <utility>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace quillbar::platform::linux_desktop {
namespace {

std::string toUtf8(const icu::UnicodeString& text) {
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

icu::Locale userLocale(LocaleCategory category, const EnvironmentLookup& lookup) {
  return icu::Locale::createCanonical(userLocaleId(category, lookup).c_str());
}

// ICU caches the zone it found at start-up; the user may have moved since,
// so the host's zone is looked up again for every text.
std::unique_ptr<icu::TimeZone> currentHostTimeZone() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  if (zone && *zone == icu::TimeZone::getUnknown()) return nullptr;
  return zone;
}

}  // namespace

IcuTextFormatting::IcuTextFormatting(EnvironmentLookup lookup) : lookup_(std::move(lookup)) {}

std::string IcuTextFormatting::formatMoney(double value, const MoneyStyle& style) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> formatter(
      icu::NumberFormat::createCurrencyInstance(userLocale(LocaleCategory::Monetary, lookup_), status));
  if (U_FAILURE(status) || !formatter) return {};
  // The currency first: it brings its own fraction digits, which the
  // maximum then caps.
  icu::UnicodeString currency = icu::UnicodeString::fromUTF8(style.currencyCode);
  formatter->setCurrency(currency.getTerminatedBuffer(), status);
  formatter->setMaximumFractionDigits(style.maximumFractionDigits);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString text;
  formatter->format(value, text);
  return toUtf8(text);
}

std::string IcuTextFormatting::formatDate(double secondsSince1970, std::string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), userLocale(LocaleCategory::Time, lookup_),
                                  status);
  if (U_FAILURE(status)) return {};
  // Without a zone the formatter keeps the system's default one.
  if (auto zone = currentHostTimeZone()) formatter.adoptTimeZone(zone.release());
  icu::UnicodeString text;
  formatter.format(secondsSince1970 * 1000.0, text);
  return toUtf8(text);
}

}  // namespace quillbar::platform::linux_desktop
