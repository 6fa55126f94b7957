#pragma once

#include <string_view>

namespace quillbar::fixed_texts {

// The status text until the first good answer; the retry check compares
// against it, so it is defined once.
inline constexpr std::string_view kFetchingPrice = "Fetching price...";
inline constexpr std::string_view kAuthorLine = "Developer: Brannoch";
inline constexpr std::string_view kQuit = "Quit";

}  // namespace quillbar::fixed_texts
