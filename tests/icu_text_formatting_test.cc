#include "platform/linux/icu_text_formatting.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace quillbar::platform::linux_desktop {
namespace {

const MoneyStyle kDollars{.currencyCode = "USD", .maximumFractionDigits = 2};
constexpr const char* kUpdatePattern = "M/dd/yyyy HH:mm a";

IcuTextFormatting formattingIn(const std::string& locale) {
  return IcuTextFormatting([locale](const char* name) -> const char* {
    return std::string_view(name) == "LANG" ? locale.c_str() : nullptr;
  });
}

struct MoneyCase {
  std::string locale;
  double value;
  std::string expected;
};

class FormatMoney : public ::testing::TestWithParam<MoneyCase> {};

// The figure stays in dollars whatever the locale's own currency.
TEST_P(FormatMoney, WritesDollarsTheLocalesWay) {
  EXPECT_EQ(formattingIn(GetParam().locale).formatMoney(GetParam().value, kDollars), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FormatMoney,
    ::testing::Values(MoneyCase{"en_US.UTF-8", 3.42, "$3.42"}, MoneyCase{"de_DE.UTF-8", 3.42, "3,42\u00a0$"},
                      MoneyCase{"ja_JP.UTF-8", 3.42, "$3.42"}, MoneyCase{"en_US.UTF-8", 1234567.891, "$1,234,567.89"},
                      MoneyCase{"en_US.UTF-8", 0.42195, "$0.42"}, MoneyCase{"en_US.UTF-8", 0.425, "$0.42"},
                      MoneyCase{"en_US.UTF-8", -1.5, "-$1.50"}, MoneyCase{"C", 3.42, "$\u00a03.42"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

class FormatDate : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("TZ"); }
};

TEST_F(FormatDate, WritesTheDefaultInstantWithTheTwentyFourHourClockAndMarker) {
  setenv("TZ", "UTC", 1);
  auto formatting = formattingIn("en_US.UTF-8");
  EXPECT_EQ(formatting.formatDate(1514764800, kUpdatePattern), "1/01/2018 00:00 AM");
  EXPECT_EQ(formatting.formatDate(1514764800 + 13 * 3600 + 5 * 60, kUpdatePattern), "1/01/2018 13:05 PM");
}

// An abbreviation such as IST names India, Israel and Ireland; the zone
// itself is used, and looked up again for every text.
TEST_F(FormatDate, UsesTheCurrentZoneItselfAsItIsWhenTheTextIsMade) {
  auto formatting = formattingIn("en_US.UTF-8");
  setenv("TZ", "Asia/Kolkata", 1);
  EXPECT_EQ(formatting.formatDate(1514764800, kUpdatePattern), "1/01/2018 05:30 AM");
  setenv("TZ", "Europe/Dublin", 1);
  EXPECT_EQ(formatting.formatDate(1514764800 + 180 * 86400, kUpdatePattern), "6/30/2018 01:00 AM");
  setenv("TZ", "America/Chicago", 1);
  EXPECT_EQ(formatting.formatDate(1514764800, kUpdatePattern), "12/31/2017 18:00 PM");
}

TEST_F(FormatDate, FollowsTheTimeLocale) {
  setenv("TZ", "UTC", 1);
  EXPECT_EQ(formattingIn("de_DE.UTF-8").formatDate(1514764800, kUpdatePattern), "1/01/2018 00:00 AM");
  EXPECT_EQ(formattingIn("ja_JP.UTF-8").formatDate(1514764800, kUpdatePattern), "1/01/2018 00:00 午前");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
