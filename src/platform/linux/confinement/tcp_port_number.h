#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillbar::platform::linux_desktop {

// The TCP port a text of decimal digits names, from 1 to 65535; nothing for
// anything else.
std::optional<std::uint16_t> tcpPortNumber(std::string_view text);

}  // namespace quillbar::platform::linux_desktop
