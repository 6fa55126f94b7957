#pragma once

#include <string>
#include <string_view>

namespace quillbar::platform::linux_desktop {

// A text as a D-Bus string can carry it: D-Bus strings end at a NUL, so a
// received NUL (JSON's \u0000) would cut off everything after it, the price
// included. Each one becomes U+FFFD, the replacement character.
std::string dbusText(std::string_view text);

}  // namespace quillbar::platform::linux_desktop
