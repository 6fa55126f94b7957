#pragma once

#include <string_view>

namespace quillbar {

// Stands where a money or date text would, when the received text is no
// number: a figure that was not received is never shown.
inline constexpr std::string_view kUnconvertible = "???";

}  // namespace quillbar
