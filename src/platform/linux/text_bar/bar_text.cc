/*
 * Encodes text for bars that would read parts of it as instructions, each function building a new
 * string and keeping no state.
 */
#include "platform/linux/text_bar/bar_text.h"

#include <glib.h>

#include <memory>

namespace quillbar::platform::linux_desktop {
namespace {

constexpr std::string_view kWordJoiner = "\u2060";

// Takes ownership of the GLib string, so it is freed even if making the copy throws.
std::string takeGlibString(gchar* text) {
  std::unique_ptr<gchar, decltype(&g_free)> owned(text, g_free);
  return std::string(owned.get());
}

}  // namespace

std::string polybarText(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (std::size_t at = 0; at < line.size(); ++at) {
    // Looks back in the input, not the output: "a%{b" gets a joiner between "%" and "{", while
    // "a{b" stays as it is.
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

std::string pangoMarkup(std::string_view text) {
  // The length is passed because a string_view need not end in a NUL.
  return takeGlibString(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
}

}  // namespace quillbar::platform::linux_desktop
