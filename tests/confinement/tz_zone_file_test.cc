/*
 * Checks which zone file tzZoneFile() derives from TZ and TZDIR. Each row of the table gives both
 * values and the expected result, and the test passes them in through a lookup function, so the
 * process environment stays as it is. The paths are compared as text; the test creates none of the
 * files it names.
 */
#include "platform/linux/confinement/tz_zone_file.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

struct TzCase {
  const char* description;
  const char* tz;     // null: unset
  const char* tzDir;  // null: unset
  // Empty where TZ leads to no file: unset, empty or a colon alone.
  const char* file;
  // True where TZ itself, past an optional colon, is an absolute path. "Tokyo" beneath TZDIR
  // "/home/me/zones" stays false, though the result is absolute.
  bool givenAsPath;
};

// Each form that glibc's tzset() takes, and the file it opens for it.
const TzCase kTzCases[] = {
    {"unset", nullptr, nullptr, "", false},
    {"empty, which is UTC", "", nullptr, "", false},
    {"a colon alone", ":", nullptr, "", false},
    {"a zone name", "Asia/Tokyo", nullptr, "/usr/share/zoneinfo/Asia/Tokyo", false},
    {"a zone name after a colon", ":Asia/Tokyo", nullptr, "/usr/share/zoneinfo/Asia/Tokyo", false},
    {"a path", "/home/me/zones/Tokyo", nullptr, "/home/me/zones/Tokyo", true},
    {"a path after a colon", ":/home/me/zones/Tokyo", "/elsewhere", "/home/me/zones/Tokyo", true},
    {"a name leading out of zoneinfo", "../../../home/me/Tokyo", nullptr, "/usr/share/zoneinfo/../../../home/me/Tokyo",
     false},
    {"a name beneath TZDIR", "Tokyo", "/home/me/zones", "/home/me/zones/Tokyo", false},
    {"a name beneath a relative TZDIR", "Tokyo", "zones", "zones/Tokyo", false},
    {"a name with TZDIR empty", "Asia/Tokyo", "", "/usr/share/zoneinfo/Asia/Tokyo", false},
    // Read as a rule where no such file exists.
    {"a rule", "CET-1CEST,M3.5.0,M10.5.0/3", nullptr, "/usr/share/zoneinfo/CET-1CEST,M3.5.0,M10.5.0/3", false},
};

class TzZoneFileOf : public ::testing::TestWithParam<TzCase> {};

TEST_P(TzZoneFileOf, IsTheFileTheCLibraryOpens) {
  const TzCase& example = GetParam();
  const TzZoneFile zone = tzZoneFile([&](const char* name) -> const char* {
    const std::string_view variable = name;
    return variable == "TZ" ? example.tz : variable == "TZDIR" ? example.tzDir : nullptr;
  });
  // Path equality is lexical, so the "../../.." of a name leading out of zoneinfo must still be
  // there, not resolved.
  EXPECT_EQ(zone.path, std::filesystem::path(example.file));
  EXPECT_EQ(zone.givenAsPath, example.givenAsPath);
}

INSTANTIATE_TEST_SUITE_P(Forms, TzZoneFileOf, ::testing::ValuesIn(kTzCases), DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
