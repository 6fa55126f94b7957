#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/menu.h"

namespace quillbar::platform::linux_desktop {

// What a text bar shows of a status item.
struct BarContent {
  // The status text, as set; empty before any.
  std::string text;
  // The menu's details (Menu::detailRows): the titles of their entries, in
  // sections as the separators divide them. Empty while the menu holds none.
  std::vector<std::vector<std::string>> detailSections;
};

// menu may be null: an item without one.
BarContent barContent(const std::optional<std::string>& text, const Menu* menu);

}  // namespace quillbar::platform::linux_desktop
