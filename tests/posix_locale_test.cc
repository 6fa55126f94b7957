#include "platform/linux/posix_locale.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace quillbar::platform::linux_desktop {
namespace {

struct LocaleCase {
  std::map<std::string, std::string> environment;
  std::string money;
  std::string time;
};

class UserLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(UserLocale, FollowsThePosixOrderForEachKindOfText) {
  const auto& environment = GetParam().environment;
  EnvironmentLookup lookup = [&environment](const char* name) -> const char* {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(userLocaleId(LocaleCategory::Monetary, lookup), GetParam().money);
  EXPECT_EQ(userLocaleId(LocaleCategory::Time, lookup), GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, UserLocale,
    ::testing::Values(
        LocaleCase{{}, "en_US_POSIX", "en_US_POSIX"}, LocaleCase{{{"LANG", "de_DE.UTF-8"}}, "de_DE", "de_DE"},
        LocaleCase{{{"LANG", "en_US.UTF-8"}, {"LC_MONETARY", "de_DE.UTF-8"}}, "de_DE", "en_US"},
        LocaleCase{{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "fr_FR"}}, "en_US", "fr_FR"},
        LocaleCase{{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MONETARY", "de_DE"}, {"LC_TIME", "fr_FR"}, {"LANG", "en_US"}},
                   "ja_JP",
                   "ja_JP"},
        LocaleCase{{{"LC_ALL", ""}, {"LC_MONETARY", ""}, {"LANG", "pt_BR.UTF-8"}}, "pt_BR", "pt_BR"},
        LocaleCase{{{"LC_MESSAGES", "de_DE.UTF-8"}}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{{{"LANG", "C"}}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{{{"LANG", "C.UTF-8"}}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{{{"LANG", "POSIX"}}, "en_US_POSIX", "en_US_POSIX"},
        LocaleCase{{{"LANG", "sr_RS@latin"}}, "sr_Latn_RS", "sr_Latn_RS"},
        LocaleCase{{{"LANG", "sr_RS.UTF-8@cyrillic"}}, "sr_Cyrl_RS", "sr_Cyrl_RS"},
        LocaleCase{{{"LANG", "de_DE@euro"}}, "de_DE", "de_DE"}, LocaleCase{{{"LANG", "fr"}}, "fr", "fr"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace quillbar::platform::linux_desktop
