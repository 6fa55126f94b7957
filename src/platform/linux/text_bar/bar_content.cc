/*
 * Turns a status text and a menu into the plain data a bar's line is built from, with the titles
 * grouped by the separators between them. No menu, or one without detail rows, leaves the sections
 * empty.
 */
#include "platform/linux/text_bar/bar_content.h"

#include <span>
#include <variant>

namespace quillbar::platform::linux_desktop {
namespace {

std::vector<std::vector<std::string>> sectionsOf(std::span<const MenuRow> rows) {
  // Starts with one section so that back() is valid for the first row: A, B, separator, C gives
  // {A, B} and {C}.
  std::vector<std::vector<std::string>> sections(1);
  for (const MenuRow& row : rows) {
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
  const std::span<const MenuRow> rows = menu->detailRows();
  // Without this, sectionsOf() would return one empty section, and the content would no longer
  // count as having no details.
  if (rows.empty()) return content;
  std::vector<std::vector<std::string>> sections = sectionsOf(rows);
  // A separator that ends the details parts them from rows a bar leaves out.
  if (std::holds_alternative<MenuSeparator>(rows.back())) sections.pop_back();
  content.detailSections = std::move(sections);
  return content;
}

}  // namespace quillbar::platform::linux_desktop
