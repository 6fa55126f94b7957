#pragma once

#include <string>
#include <string_view>

#include "platform/linux/environment_lookup.h"

namespace quillbar::platform::linux_desktop {

// The POSIX categories whose locale the texts follow.
enum class LocaleCategory { Monetary, Time };

// The ICU locale id for a POSIX locale name: "de_DE.UTF-8" is "de_DE",
// "sr_RS@latin" is "sr_Latn_RS"; empty, "C" and "POSIX" are "en_US_POSIX".
std::string icuLocaleIdFromPosix(std::string_view posixName);

// The ICU locale id of the user's locale for the category, taken the POSIX
// way: LC_ALL, else the category's own variable, else LANG.
std::string userLocaleId(LocaleCategory category, const EnvironmentLookup& lookup);

}  // namespace quillbar::platform::linux_desktop
