/*
 * Checks how userLocaleId derives a locale ID for money and one for time from POSIX environment
 * variables. Each row carries its own small environment, which reaches the function through a
 * lookup callback, so a row needs no change to the variables of the test process.
 */
#include "platform/linux/posix_locale.h"

#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quillbar::platform::linux_desktop {
namespace {

struct LocaleCase {
  const char* description;
  std::map<std::string, std::string> environment;
  std::string money;
  std::string time;
};

// GoogleTest finds this by argument-dependent lookup and names a row by its description instead of
// dumping the bytes of the struct.
void PrintTo(const LocaleCase& row, std::ostream* out) { *out << row.description; }

class UserLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(UserLocale, FollowsThePosixOrderForEachKindOfText) {
  const auto& environment = GetParam().environment;
  // Answers like getenv: null for an absent variable, an empty string for one set to nothing. The
  // pointer stays valid because the map belongs to the test parameter and isn't changed.
  EnvironmentLookup lookup = [&environment](const char* name) -> const char* {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(userLocaleId(LocaleCategory::Monetary, lookup), GetParam().money);
  EXPECT_EQ(userLocaleId(LocaleCategory::Time, lookup), GetParam().time);
}

// LC_ALL wins, then the variable of the category, then LANG. With LANG=en_US.UTF-8 and
// LC_MONETARY=de_DE.UTF-8, money gives de_DE while time falls through to en_US. The codeset is
// dropped, and a script modifier moves between language and region, so sr_RS@latin becomes
// sr_Latn_RS, whereas @euro just disappears.
INSTANTIATE_TEST_SUITE_P(
    Environments, UserLocale,
    ::testing::Values(
        LocaleCase{"nothing set", {}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{"LANG alone", {{"LANG", "de_DE.UTF-8"}}, "de_DE", "de_DE"},
        LocaleCase{
            "LC_MONETARY over LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MONETARY", "de_DE.UTF-8"}}, "de_DE", "en_US"},
        LocaleCase{"LC_TIME over LANG", {{"LANG", "en_US.UTF-8"}, {"LC_TIME", "fr_FR"}}, "en_US", "fr_FR"},
        LocaleCase{"LC_ALL over everything",
                   {{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MONETARY", "de_DE"}, {"LC_TIME", "fr_FR"}, {"LANG", "en_US"}},
                   "ja_JP",
                   "ja_JP"},
        LocaleCase{"empty variables count as unset",
                   {{"LC_ALL", ""}, {"LC_MONETARY", ""}, {"LANG", "pt_BR.UTF-8"}},
                   "pt_BR",
                   "pt_BR"},
        LocaleCase{"another category is not read", {{"LC_MESSAGES", "de_DE.UTF-8"}}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{"C", {{"LANG", "C"}}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{"C UTF-8", {{"LANG", "C.UTF-8"}}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{"POSIX", {{"LANG", "POSIX"}}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{"a Latin script modifier", {{"LANG", "sr_RS@latin"}}, "sr_Latn_RS", "sr_Latn_RS"},
        LocaleCase{"a Cyrillic script modifier after a codeset",
                   {{"LANG", "sr_RS.UTF-8@cyrillic"}},
                   "sr_Cyrl_RS",
                   "sr_Cyrl_RS"},
        LocaleCase{"another modifier", {{"LANG", "de_DE@euro"}}, "de_DE", "de_DE"},
        LocaleCase{"a language alone", {{"LANG", "fr"}}, "fr", "fr"}),
    testing::DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
