#include "platform/linux/text_bar/bar_text.h"

#include <glib.h>

#include <memory>

namespace quillbar::platform::linux_desktop {
namespace {

constexpr gunichar kReplacementCharacter = 0xFFFD;
constexpr std::string_view kWordJoiner = "\u2060";

std::string takeGlibString(gchar* text) {
  std::unique_ptr<gchar, decltype(&g_free)> owned(text, g_free);
  return std::string(owned.get());
}

void appendCharacter(std::string& text, gunichar character) {
  char encoded[6];
  text.append(encoded, static_cast<std::size_t>(g_unichar_to_utf8(character, encoded)));
}

}  // namespace

std::string validText(std::string_view text) {
  // GLib counts a NUL within the length as invalid too, so none is left and
  // the result reads whole as a C string.
  return takeGlibString(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
}

std::string oneLineText(std::string_view text) {
  const std::string valid = validText(text);
  std::string line;
  line.reserve(valid.size());
  for (const char* next = valid.c_str(); *next != '\0'; next = g_utf8_next_char(next)) {
    const gunichar character = g_utf8_get_char(next);
    appendCharacter(line, g_unichar_iscntrl(character) ? kReplacementCharacter : character);
  }
  return line;
}

std::string polybarText(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '{' && (at == 0 || line[at - 1] == '%')) text += kWordJoiner;
    text += line[at];
  }
  if (!text.empty() && text.back() == '%') text += kWordJoiner;
  return text;
}

std::string tmuxText(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (char character : line) {
    if (character == '#') text += '#';
    text += character;
  }
  return text;
}

std::string pangoMarkup(std::string_view validUtf8) {
  std::string markup = takeGlibString(g_markup_escape_text(validUtf8.data(), static_cast<gssize>(validUtf8.size())));
  // GLib leaves a carriage return as it is, and its parser then reads it,
  // as XML does, as a line feed.
  for (std::size_t at = markup.find('\r'); at != std::string::npos; at = markup.find('\r', at)) {
    markup.replace(at, 1, "&#xD;");
  }
  return markup;
}

}  // namespace quillbar::platform::linux_desktop
