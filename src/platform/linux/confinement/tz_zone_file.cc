#include "platform/linux/confinement/tz_zone_file.h"

#include <string_view>

namespace quillbar::platform::linux_desktop {
namespace {

// glibc's TZDIR default.
constexpr std::string_view kSystemZoneDirectory = "/usr/share/zoneinfo";

}  // namespace

TzZoneFile tzZoneFile(const EnvironmentLookup& environment) {
  const char* value = environment("TZ");
  if (value == nullptr || *value == '\0') return {};
  std::string_view tz = value;
  if (tz.starts_with(':')) tz.remove_prefix(1);
  if (tz.empty()) return {};
  if (tz.starts_with('/')) return {std::filesystem::path(tz), true};
  const char* directory = environment("TZDIR");
  const std::filesystem::path zones = directory != nullptr && *directory != '\0' ? directory : kSystemZoneDirectory;
  return {zones / tz, false};
}

}  // namespace quillbar::platform::linux_desktop
