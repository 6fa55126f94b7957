#pragma once

#include <functional>

namespace quillbar::platform::linux_desktop {

// Reads one environment variable; null when unset. The same type as the one
// that the locale code takes, so one lookup serves both.
using EnvironmentLookup = std::function<const char*(const char* name)>;

}  // namespace quillbar::platform::linux_desktop
