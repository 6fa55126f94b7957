#pragma once

#include <filesystem>

#include "platform/linux/environment_lookup.h"

namespace quillbar::platform::linux_desktop {

// The zone file that the C library's tzset() reads for TZ.
struct TzZoneFile {
  // TZ after its optional colon when that is a path; else the name beneath
  // TZDIR, or beneath the system's zoneinfo when TZDIR is unset or empty.
  // Empty when TZ is unset (the system's zone) or empty (UTC).
  std::filesystem::path path;
  // Whether TZ is the path itself. Otherwise, where no such file exists,
  // the C library reads TZ as a rule (CET-1CEST,M3.5.0,M10.5.0/3).
  bool givenAsPath = false;
};

TzZoneFile tzZoneFile(const EnvironmentLookup& environment);

}  // namespace quillbar::platform::linux_desktop
