/*
 * Collects the character data of a markup string through a GMarkup parser that has only a text
 * handler, so tags leave no trace and entities arrive decoded.
 */
#include "support/markup_text.h"

#include <glib.h>

namespace quillbar::testing {

std::optional<std::string> markupText(const std::string& markup) {
  GMarkupParser parser{};
  // Runs once per stretch of text: "a<b>b</b>c" comes as three pieces, appended in order.
  parser.text = [](GMarkupParseContext*, const gchar* text, gsize length, gpointer read, GError**) {
    static_cast<std::string*>(read)->append(text, length);
  };
  std::string read;
  GMarkupParseContext* context = g_markup_parse_context_new(&parser, G_MARKUP_DEFAULT_FLAGS, &read, nullptr);
  const std::string whole = "<markup>" + markup + "</markup>";
  bool parsed = g_markup_parse_context_parse(context, whole.c_str(), static_cast<gssize>(whole.size()), nullptr) &&
                g_markup_parse_context_end_parse(context, nullptr);
  g_markup_parse_context_free(context);
  return parsed ? std::optional(read) : std::nullopt;
}

}  // namespace quillbar::testing
