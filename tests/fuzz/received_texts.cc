/*
 * Works out, with GLib alone, the text expected on display for received bytes. The bytes are
 * decoded to code points, stripped of line breaks and stray isolate ends, cut to length, balanced,
 * wrapped if need be and encoded again. The order matters: balancing counts what the cut left.
 */
#include "fuzz/received_texts.h"

#include <glib.h>

#include <algorithm>
#include <vector>

namespace quillbar::fuzzing {
namespace {

constexpr std::size_t kMaxCharacters = 128;
constexpr gunichar kPop = 0x2069;

bool isIsolateStart(gunichar character) { return character == 0x2066 || character == 0x2067 || character == 0x2068; }

bool isLineBreaking(gunichar character) {
  GUnicodeType type = g_unichar_type(character);
  return g_unichar_iscntrl(character) || type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR;
}

// The fast conversion does not validate, so malformed bytes must become U+FFFD first.
std::vector<gunichar> charactersOf(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  glong count = 0;
  gunichar* characters = g_utf8_to_ucs4_fast(valid, -1, &count);
  std::vector<gunichar> result(characters, characters + count);
  g_free(characters);
  g_free(valid);
  return result;
}

}  // namespace

std::string expectedShownText(std::string_view received) {
  std::vector<gunichar> kept;
  long open = 0;
  for (gunichar character : charactersOf(received)) {
    if (isLineBreaking(character)) character = 0xFFFD;
    // Dropping a pop that closes nothing keeps every prefix from having more pops than starts, so
    // leftOpen below cannot be negative.
    if (character == kPop && open == 0) continue;
    open += isIsolateStart(character) ? 1 : character == kPop ? -1 : 0;
    kept.push_back(character);
  }
  const bool cut = kept.size() > kMaxCharacters;
  if (cut) kept.resize(kMaxCharacters);
  const long leftOpen =
      std::count_if(kept.begin(), kept.end(), isIsolateStart) - std::count(kept.begin(), kept.end(), kPop);
  // The ellipsis goes in before the missing pops, so it lies inside any isolate still open.
  // Otherwise it counts as outside: 129 ASCII letters become 128 and an ellipsis, then get
  // wrapped, 131 characters.
  if (cut) kept.push_back(0x2026);
  kept.insert(kept.end(), static_cast<std::size_t>(leftOpen), kPop);
  long depth = 0;
  bool beyondAsciiOutside = false;
  for (gunichar character : kept) {
    if (isIsolateStart(character)) {
      ++depth;
    } else if (character == kPop) {
      --depth;
    } else {
      beyondAsciiOutside = beyondAsciiOutside || (depth == 0 && character >= 0x80);
    }
  }
  if (beyondAsciiOutside) {
    kept.insert(kept.begin(), 0x2068);
    kept.push_back(kPop);
  }
  std::string text;
  for (gunichar character : kept) {
    char encoded[6];
    text.append(encoded, static_cast<std::size_t>(g_unichar_to_utf8(character, encoded)));
  }
  return text;
}

}  // namespace quillbar::fuzzing
