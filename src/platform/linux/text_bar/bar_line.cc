#include "platform/linux/text_bar/bar_line.h"

#include <nlohmann/json.hpp>

#include "platform/linux/text_bar/bar_text.h"

namespace quillbar::platform::linux_desktop {
namespace {

constexpr char kWaitingClass[] = "waiting";
constexpr char kShowingClass[] = "showing";

std::string tooltipMarkup(const std::vector<std::vector<std::string>>& sections) {
  std::string tooltip;
  for (const auto& section : sections) {
    if (&section != &sections.front()) tooltip += "\n\n";
    for (const std::string& title : section) {
      if (&title != &section.front()) tooltip += "\n";
      tooltip += pangoMarkup(validText(title));
    }
  }
  return tooltip;
}

std::string waybarLine(const BarContent& content) {
  // Kept in this order for a reader of the raw lines.
  nlohmann::ordered_json line{
      {"text", pangoMarkup(validText(content.text))},
      {"tooltip", tooltipMarkup(content.detailSections)},
      {"class", content.detailSections.empty() ? kWaitingClass : kShowingClass},
  };
  // The texts are valid UTF-8 already; replacing stays the safe side of a
  // disagreement between GLib's idea of UTF-8 and the JSON library's.
  // Control characters come out as \u escapes, so the line stays one line.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string barLine(TextBarFormat format, const BarContent& content) {
  switch (format) {
    case TextBarFormat::kWaybar:
      return waybarLine(content);
    case TextBarFormat::kPolybar:
      return polybarText(oneLineText(content.text));
    case TextBarFormat::kPlain:
      return oneLineText(content.text);
  }
  return {};
}

}  // namespace quillbar::platform::linux_desktop
