#include "display/shown_text.h"

namespace quillbar {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLeftToRightIsolate = 0x2066;
constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;
constexpr char32_t kHorizontalEllipsis = 0x2026;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The logic links no text library (GLib and ICU are the platform's), and
// the JSON decoder hands over valid UTF-8 anyway: this only has to keep any
// other bytes from passing through unchanged.
//
// The character that starts at `at`, which moves past it. A byte that starts
// no well-formed sequence (overlong forms and surrogates included) is one
// U+FFFD.
char32_t takeCharacter(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length - 1 > text.size()) return kReplacementCharacter;
  char32_t character = lead & (0x7F >> length);
  for (std::size_t index = 0; index + 1 < length; ++index) {
    const auto byte = static_cast<unsigned char>(text[at + index]);
    if (!isContinuation(byte)) return kReplacementCharacter;
    character = (character << 6) | (byte & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (character < kSmallest[length] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return kReplacementCharacter;
  }
  at += length - 1;
  return character;
}

void appendCharacter(std::string& text, char32_t character) {
  if (character < 0x80) {
    text.push_back(static_cast<char>(character));
    return;
  }
  const std::size_t length = character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
  constexpr unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
  char encoded[4];
  for (std::size_t index = length - 1; index > 0; --index) {
    encoded[index] = static_cast<char>(0x80 | (character & 0x3F));
    character >>= 6;
  }
  encoded[0] = static_cast<char>(kLeadMarks[length] | character);
  text.append(encoded, length);
}

// What a line protocol, a terminal or a panel's one-line label would act on.
bool isLineBreaking(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x2028 || character == 0x2029;
}

bool opensIsolate(char32_t character) { return character >= kLeftToRightIsolate && character <= kFirstStrongIsolate; }

}  // namespace

std::string shownText(std::string_view received) {
  std::string shown;
  std::size_t openIsolates = 0;
  std::size_t characters = 0;
  // An isolate of the text's own reads, from outside, as one neutral
  // character, as ASCII punctuation does: only a character beyond ASCII
  // outside every such isolate can move what surrounds the text. So a text
  // shown once, and shown again among ASCII (as a reader of the label
  // does), reads the same.
  bool needsIsolate = false;
  auto keep = [&](char32_t character) {
    if (character == kPopDirectionalIsolate) {
      --openIsolates;
    } else if (opensIsolate(character)) {
      ++openIsolates;
    } else if (openIsolates == 0 && character >= 0x80) {
      needsIsolate = true;
    }
    appendCharacter(shown, character);
  };
  for (std::size_t at = 0; at < received.size();) {
    char32_t character = takeCharacter(received, at);
    if (isLineBreaking(character)) character = kReplacementCharacter;
    // One that closes nothing of the text's own would close the isolate
    // around it, and let the rest of the text act on the price.
    if (character == kPopDirectionalIsolate && openIsolates == 0) continue;
    if (characters++ == kMaxShownCharacters) {
      keep(kHorizontalEllipsis);
      break;
    }
    keep(character);
  }
  for (; openIsolates > 0; --openIsolates) appendCharacter(shown, kPopDirectionalIsolate);
  if (!needsIsolate) return shown;
  std::string isolated;
  isolated.reserve(shown.size() + 6);
  appendCharacter(isolated, kFirstStrongIsolate);
  isolated += shown;
  appendCharacter(isolated, kPopDirectionalIsolate);
  return isolated;
}

}  // namespace quillbar
