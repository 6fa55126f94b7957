#pragma once

#include <optional>
#include <string_view>

namespace quillbar {

// Decimal text to a double as strtod reads it in the POSIX locale, whatever
// the process's locale: the whole text must convert, and it may hold neither
// white space nor any character above 127. Out-of-range texts give what
// strtod gives (infinity, zero).
std::optional<double> parseNumber(std::string_view text);

}  // namespace quillbar
