#pragma once

#include <optional>
#include <string_view>

// What the fuzzer expects of the figures the display writes, worked out
// without the display's own code.
namespace quillbar::fuzzing {

// A received text as a number: the whole text as strtod reads it in the
// POSIX locale, with no white space and no byte above 127 anywhere.
std::optional<double> receivedNumber(std::string_view text);

// Whether the text is the value as US dollars in en_US ("-$1,234.50",
// "$∞", "$NaN"), rounded to the cent, with a minus exactly when the value's
// sign bit is set.
bool showsMoney(std::string_view text, double value);

// Whether the text is the instant in UTC as "M/dd/yyyy HH:mm a", the hour
// on the 24-hour clock. Instants before 15 October 1582 (where ICU turns to
// the Julian calendar) or past the year 9999 need only have that form.
bool showsDate(std::string_view text, double secondsSince1970);

}  // namespace quillbar::fuzzing
