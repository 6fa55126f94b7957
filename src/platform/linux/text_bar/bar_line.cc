#include "platform/linux/text_bar/bar_line.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/linux/text_bar/bar_text.h"

namespace quillbar::platform::linux_desktop {
namespace {

constexpr char kWaitingClass[] = "waiting";
constexpr char kShowingClass[] = "showing";

// The titles one a line, with an empty line between sections; each title
// as Pango markup.
std::string tooltipMarkup(const std::vector<std::vector<std::string>>& sections, std::string_view lineFeed) {
  std::string tooltip;
  for (const auto& section : sections) {
    if (&section != &sections.front()) (tooltip += lineFeed) += lineFeed;
    for (const std::string& title : section) {
      if (&title != &section.front()) tooltip += lineFeed;
      tooltip += pangoMarkup(title);
    }
  }
  return tooltip;
}

std::string waybarLine(const BarContent& content) {
  // Kept in this order for a reader of the raw lines.
  nlohmann::ordered_json line{
      {"text", pangoMarkup(content.text)},
      {"tooltip", tooltipMarkup(content.detailSections, "\n")},
      {"class", content.detailSections.empty() ? kWaitingClass : kShowingClass},
  };
  // The texts are valid UTF-8 already; replacing stays the safe side of a
  // disagreement between GLib's idea of UTF-8 and the JSON library's. The
  // tooltip's line feeds come out as \n, so the line stays one line.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A line feed in the markup, which the markup parser reads as one, where
// the line itself must hold none.
constexpr std::string_view kLineFeedReference = "&#10;";

std::string genmonLine(const BarContent& content) {
  return "<txt>" + pangoMarkup(content.text) + "</txt><tool>" +
         tooltipMarkup(content.detailSections, kLineFeedReference) + "</tool>";
}

}  // namespace

std::string barLine(TextBarFormat format, const BarContent& content) {
  switch (format) {
    case TextBarFormat::kWaybar:
      return waybarLine(content);
    case TextBarFormat::kPolybar:
      return polybarText(content.text);
    case TextBarFormat::kPlain:
      return content.text;
    case TextBarFormat::kTmux:
      return tmuxText(content.text);
    case TextBarFormat::kGenmon:
      return genmonLine(content);
  }
  return {};
}

std::optional<std::string> failureLine(TextBarFormat format, const std::string& text, const std::string& reason) {
  if (format != TextBarFormat::kGenmon) return std::nullopt;
  return genmonLine(BarContent{text, {{reason}}});
}

}  // namespace quillbar::platform::linux_desktop
