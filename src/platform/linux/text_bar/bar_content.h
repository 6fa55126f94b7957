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
  // The menu's detail: the titles of its entries, in sections as its
  // separators divide them, without the menu's last two sections. A menu on
  // a panel ends with a section saying who made the program and one with
  // its commands (Quit); a text bar has no menu to click, so it shows only
  // what comes before them. Empty while the menu holds nothing more.
  std::vector<std::vector<std::string>> detailSections;
};

// menu may be null: an item without one.
BarContent barContent(const std::optional<std::string>& text, const Menu* menu);

}  // namespace quillbar::platform::linux_desktop
