#pragma once

#include <string_view>

namespace quillbar::fixed_texts {

// The status text until the first good answer; the retry check asks for it,
// so it is defined once.
inline constexpr std::string_view kFetchingPrice = "Fetching price...";
inline constexpr std::string_view kAuthorLine = "Developer: Brannoch";
inline constexpr std::string_view kQuit = "Quit";
// Stands for every figure that was not received, or was received as a text
// that is no number: a price ticker never shows a figure nobody sent.
inline constexpr std::string_view kUnknownFigure = "???";

}  // namespace quillbar::fixed_texts
