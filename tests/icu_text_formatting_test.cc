#include "platform/linux/icu_text_formatting.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quillbar::platform::linux_desktop {
namespace {

const MoneyStyle kDollars{.currencyCode = "USD", .maximumFractionDigits = 2};
constexpr const char* kUpdatePattern = "M/dd/yyyy HH:mm a";

std::unique_ptr<IcuTextFormatting> formattingIn(const std::string& locale) {
  // The lambda holds its own copy of the locale, so the pointer from c_str() stays good for as
  // long as the function is kept. Any other variable reads as unset.
  return std::make_unique<IcuTextFormatting>([locale](const char* name) -> const char* {
    return std::string_view(name) == "LANG" ? locale.c_str() : nullptr;
  });
}

struct MoneyCase {
  const char* name;
  std::string locale;
  double value;
  std::string expected;
};

void PrintTo(const MoneyCase& row, std::ostream* out) { *out << row.name; }

class FormatMoney : public ::testing::TestWithParam<MoneyCase> {};

// The figure stays in dollars whatever the locale's own currency, the
// first time and from the kept formatter.
TEST_P(FormatMoney, WritesDollarsTheLocalesWay) {
  auto formatting = formattingIn(GetParam().locale);
  EXPECT_EQ(formatting->formatMoney(GetParam().value, kDollars), GetParam().expected) << "at once";
  EXPECT_EQ(formatting->formatMoney(GetParam().value, kDollars), GetParam().expected) << "a second time";
}

// German and the C locale put a no-break space, U+00A0, beside the sign. 0.425 lies midway between
// two cents and goes to the even one, 0.42.
INSTANTIATE_TEST_SUITE_P(Locales, FormatMoney,
                         ::testing::Values(MoneyCase{"AmericanDollars", "en_US.UTF-8", 3.42, "$3.42"},
                                           MoneyCase{"GermanDollars", "de_DE.UTF-8", 3.42, "3,42\u00a0$"},
                                           MoneyCase{"JapaneseDollars", "ja_JP.UTF-8", 3.42, "$3.42"},
                                           MoneyCase{"Grouping", "en_US.UTF-8", 1234567.891, "$1,234,567.89"},
                                           MoneyCase{"TwoDigitsAtMost", "en_US.UTF-8", 0.42195, "$0.42"},
                                           MoneyCase{"HalfEvenRounding", "en_US.UTF-8", 0.425, "$0.42"},
                                           MoneyCase{"Negative", "en_US.UTF-8", -1.5, "-$1.50"},
                                           MoneyCase{"PosixLocale", "C", 3.42, "$\u00a03.42"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each style keeps formatters of its own: a text in one never takes on
// another's digits or currency.
TEST(FormatMoneyStyles, EachTextHasItsOwnStyle) {
  auto formatting = formattingIn("en_US.UTF-8");
  const MoneyStyle euros{.currencyCode = "EUR", .maximumFractionDigits = 2};
  const MoneyStyle wholeDollars{.currencyCode = "USD", .maximumFractionDigits = 0};
  EXPECT_EQ(formatting->formatMoney(3.42, kDollars), "$3.42");
  EXPECT_EQ(formatting->formatMoney(3.42, euros), "€3.42");
  EXPECT_EQ(formatting->formatMoney(3.42, wholeDollars), "$3");
  // Back to the first style after two others: a formatter left set to euros or to no fraction
  // digits would give "€3.42" or "$3" here.
  EXPECT_EQ(formatting->formatMoney(3.42, kDollars), "$3.42");
}

// The locale is read for every text, as the environment says it then.
TEST(FormatMoneyLocale, FollowsTheEnvironmentAsItIsWhenTheTextIsMade) {
  std::string language = "en_US.UTF-8";
  // Captured by reference, unlike in formattingIn, so that assigning to language below changes
  // what the same object sees on its next call.
  IcuTextFormatting formatting(
      [&](const char* name) -> const char* { return std::string_view(name) == "LANG" ? language.c_str() : nullptr; });
  EXPECT_EQ(formatting.formatMoney(3.42, kDollars), "$3.42");
  language = "de_DE.UTF-8";
  EXPECT_EQ(formatting.formatMoney(3.42, kDollars), "3,42\u00a0$");
  language = "en_US.UTF-8";
  EXPECT_EQ(formatting.formatMoney(3.42, kDollars), "$3.42");
}

class FormatDate : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("TZ"); }
};

TEST_F(FormatDate, WritesTheDefaultInstantWithTheTwentyFourHourClockAndMarker) {
  setenv("TZ", "UTC", 1);
  auto formatting = formattingIn("en_US.UTF-8");
  EXPECT_EQ(formatting->formatDate(1514764800, kUpdatePattern), "1/01/2018 00:00 AM");
  EXPECT_EQ(formatting->formatDate(1514764800 + 13 * 3600 + 5 * 60, kUpdatePattern), "1/01/2018 13:05 PM");
}

// The pattern is fixed; the locale picks only the marker, and the digits
// where it writes others. LC_ALL, then LC_TIME, then LANG name it.
struct DateLocaleCase {
  const char* name;
  const char* lcAll;
  const char* lcTime;
  const char* lang;
  const char* expected;
};

constexpr DateLocaleCase kDateLocaleCases[] = {
    {"BritishMarker", nullptr, nullptr, "en_GB.UTF-8", "1/01/2018 00:00 am"},
    {"GermanKeepsPatternAndMarker", nullptr, nullptr, "de_DE.UTF-8", "1/01/2018 00:00 AM"},
    {"JapaneseMarker", nullptr, nullptr, "ja_JP.UTF-8", "1/01/2018 00:00 \u5348\u524d"},
    {"EgyptianDigitsAndMarker", nullptr, nullptr, "ar_EG.UTF-8",
     "\u0661/\u0660\u0661/\u0662\u0660\u0661\u0668 \u0660\u0660:\u0660\u0660 \u0635"},
    {"TimeCategoryOverLang", nullptr, "en_GB.UTF-8", "en_US.UTF-8", "1/01/2018 00:00 am"},
    {"AllOverTimeCategory", "en_US.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", "1/01/2018 00:00 AM"},
};

class FormatDateInLocale : public FormatDate, public ::testing::WithParamInterface<DateLocaleCase> {};

TEST_P(FormatDateInLocale, KeepsThePatternAndTakesTheLocalesMarkerAndDigits) {
  setenv("TZ", "UTC", 1);
  const DateLocaleCase& row = GetParam();
  IcuTextFormatting formatting([&row](const char* name) -> const char* {
    std::string_view variable = name;
    if (variable == "LC_ALL") return row.lcAll;
    if (variable == "LC_TIME") return row.lcTime;
    if (variable == "LANG") return row.lang;
    return nullptr;
  });
  EXPECT_EQ(formatting.formatDate(1514764800, kUpdatePattern), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, FormatDateInLocale, ::testing::ValuesIn(kDateLocaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In a TZ rule the offset is what is added to local time to reach UTC, so signs look reversed:
// "<+0530>-5:30" is ahead of UTC, and midnight UTC reads 05:30. "CET-1CEST" gives 01:00 in winter
// and 02:00 in summer.
struct ZoneCase {
  const char* name;
  const char* zone;  // TZ
  double secondsSince1970;
  const char* expected;
};

void PrintTo(const ZoneCase& row, std::ostream* out) { *out << row.name; }

constexpr double kNewYear2018 = 1514764800;
// With 1 January as day 0, day 180 is 30 June, when Dublin and the CET rule are on summer time.
constexpr double kMidsummer2018 = kNewYear2018 + 180 * 86400;

// TZ in every form the C library takes, the same whatever the host's zone.
// An abbreviation such as IST names India, Israel and Ireland; the zone's
// own offset is used.
const ZoneCase kZoneCases[] = {
    {"ZoneName", "Asia/Kolkata", kNewYear2018, "1/01/2018 05:30 AM"},
    {"ZoneNameInSummerTime", "Europe/Dublin", kMidsummer2018, "6/30/2018 01:00 AM"},
    {"ZoneNameWestOfUtc", "America/Chicago", kNewYear2018, "12/31/2017 18:00 PM"},
    {"ZoneNameAfterAColon", ":Europe/Paris", kNewYear2018, "1/01/2018 01:00 AM"},
    {"PathOfAZoneFile", "/usr/share/zoneinfo/Asia/Tokyo", kNewYear2018, "1/01/2018 09:00 AM"},
    {"RuleInWinter", "CET-1CEST,M3.5.0,M10.5.0/3", kNewYear2018, "1/01/2018 01:00 AM"},
    {"RuleInSummer", "CET-1CEST,M3.5.0,M10.5.0/3", kMidsummer2018, "6/30/2018 02:00 AM"},
    {"RuleWithAQuotedName", "<+0530>-5:30", kNewYear2018, "1/01/2018 05:30 AM"},
    {"EmptyIsUtc", "", kNewYear2018, "1/01/2018 00:00 AM"},
};

// Takes the clearing of TZ from FormatDate and only the parameter from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class FormatDateInZone : public FormatDate, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(FormatDateInZone, UsesTheZoneThatTzNames) {
  auto formatting = formattingIn("en_US.UTF-8");
  // Set after the formatter is built, so a zone read once in the constructor would fail here.
  setenv("TZ", GetParam().zone, 1);
  EXPECT_EQ(formatting->formatDate(GetParam().secondsSince1970, kUpdatePattern), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Zones, FormatDateInZone, ::testing::ValuesIn(kZoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The zone is looked up again for every text.
TEST_F(FormatDate, UsesTheZoneAsItIsWhenTheTextIsMade) {
  auto formatting = formattingIn("en_US.UTF-8");
  setenv("TZ", "Asia/Kolkata", 1);
  EXPECT_EQ(formatting->formatDate(kNewYear2018, kUpdatePattern), "1/01/2018 05:30 AM");
  setenv("TZ", "America/Chicago", 1);
  EXPECT_EQ(formatting->formatDate(kNewYear2018, kUpdatePattern), "12/31/2017 18:00 PM");
}

// Beyond what the C library can place, the text is still made.
TEST_F(FormatDate, WritesAnInstantFarAwayWithoutFailing) {
  setenv("TZ", "UTC", 1);
  auto formatting = formattingIn("en_US.UTF-8");
  EXPECT_FALSE(formatting->formatDate(1e300, kUpdatePattern).empty());
  EXPECT_FALSE(formatting->formatDate(-1e17, kUpdatePattern).empty());
}

TEST_F(FormatDate, FollowsTheTimeLocale) {
  setenv("TZ", "UTC", 1);
  // The pattern fixes the order of the fields, so only the marker differs here: German keeps AM,
  // Japanese writes 午前.
  EXPECT_EQ(formattingIn("de_DE.UTF-8")->formatDate(1514764800, kUpdatePattern), "1/01/2018 00:00 AM");
  EXPECT_EQ(formattingIn("ja_JP.UTF-8")->formatDate(1514764800, kUpdatePattern), "1/01/2018 00:00 午前");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
