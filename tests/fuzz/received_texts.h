#pragma once

#include <string>
#include <string_view>

// What the fuzzer expects of a received text the display shows, worked out
// with GLib's UTF-8 and character functions rather than the display's code.
namespace quillbar::fuzzing {

// The text with bytes that are no UTF-8, NULs, control characters and the
// line and paragraph separators as U+FFFD, without the U+2069 that close
// no isolate of its own, cut after 128 characters with U+2026, with as many
// U+2069 as close what it leaves open, and, when that holds anything beyond
// ASCII outside its isolates, between U+2068 and U+2069.
std::string expectedShownText(std::string_view received);

}  // namespace quillbar::fuzzing
