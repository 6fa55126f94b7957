#pragma once

#include <functional>

namespace quillbar::platform::linux_desktop {

// Reads one environment variable; null when unset. The locale code and the
// confinement policy take the same lookup, so a test can give both one
// environment.
using EnvironmentLookup = std::function<const char*(const char* name)>;

}  // namespace quillbar::platform::linux_desktop
