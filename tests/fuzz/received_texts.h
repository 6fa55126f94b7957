#pragma once

#include <string>
#include <string_view>

// What the fuzzer expects of a received text the display shows, worked out
// with GLib's UTF-8 and character functions rather than the display's code.
namespace quillbar::fuzzing {

// The text with bytes that are no UTF-8, NULs, control characters and the
// line and paragraph separators as U+FFFD, without the U+2069 that close
// no isolate of its own, cut after 128 characters with U+2026, and, when
// that holds anything beyond ASCII, between U+2068 and as many U+2069 as
// close what it leaves open and the isolate itself.
std::string expectedShownText(std::string_view received);

}  // namespace quillbar::fuzzing
