/*
 * Copies a status item's text and its menu's entry titles into plain strings, grouped by
 * separators, for a bar to show.
 */
#include "platform/linux/text_bar/bar_content.h"

#include <variant>

namespace quillbar::platform::linux_desktop {
namespace {

// Who made it, and the commands.
constexpr std::size_t kClosingSections = 2;

std::vector<std::vector<std::string>> sectionsOf(const Menu& menu) {
  // Starting with one open section keeps back() valid, and two separators give three sections.
  std::vector<std::vector<std::string>> sections(1);
  for (const MenuRow& row : menu.rows()) {
    if (const auto* entry = std::get_if<std::shared_ptr<MenuEntry>>(&row)) {
      sections.back().push_back((*entry)->title());
    } else {
      sections.emplace_back();
    }
  }
  return sections;
}

}  // namespace

BarContent barContent(const std::optional<std::string>& text, const Menu* menu) {
  BarContent content{text.value_or(""), {}};
  if (menu == nullptr) return content;
  std::vector<std::vector<std::string>> sections = sectionsOf(*menu);
  // Three sections leave one to show; with two or fewer the detail stays empty, and the
  // subtraction below cannot wrap around.
  if (sections.size() <= kClosingSections) return content;
  sections.resize(sections.size() - kClosingSections);
  content.detailSections = std::move(sections);
  return content;
}

}  // namespace quillbar::platform::linux_desktop
