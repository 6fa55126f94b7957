#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillbar {

// The most characters of one received text that the display shows: coin
// names run to a few dozen, figures to a few digits, so only a text meant to
// swamp the panel is cut.
inline constexpr std::size_t kMaxShownCharacters = 128;

// A text the service sent, as the display shows it among its own texts.
// It is shown as sent, but it cannot break or rearrange what surrounds it:
// - control characters (C0, DEL, C1) and the line and paragraph separators
//   show as U+FFFD, as do bytes that are no UTF-8;
// - past kMaxShownCharacters it is cut, and ends in U+2026;
// - the isolates it opens are closed, and a stray U+2069 of its own is
//   dropped;
// - a text with any character beyond ASCII outside those isolates is put
//   between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE,
//   so that no right-to-left letter or direction control in it can move the
//   price or the row's own words. ASCII holds neither, and is left as it is.
// What it returns is valid UTF-8 without any control character: the only
// kind of text the display hands to the platform.
// The widget in data/plasma/itemText.js applies the same rules to what it
// reads from the bus; tests/data/received_texts.json holds the cases both
// must meet.
std::string shownText(std::string_view received);

}  // namespace quillbar
