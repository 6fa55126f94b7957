#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/menu.h"

namespace quillbar::testing {

// A menu of these titles, "---" standing for a separator; "Quit" is the one
// entry with an action, and the details end before the author line, as in
// the menus quillbar builds.
inline std::shared_ptr<platform::Menu> menuOf(const std::vector<std::string>& rows) {
  auto menu = std::make_shared<platform::Menu>();
  for (const std::string& row : rows) {
    if (row == "Developer: Brannoch") menu->markDetailsEnd();
    if (row == "---") {
      menu->addSeparator();
    } else {
      menu->addEntry(std::make_shared<platform::MenuEntry>(row, row == "Quit" ? [] {} : platform::MenuEntry::Action()));
    }
  }
  return menu;
}

inline const std::vector<std::string> kClosingRows{"Developer: Brannoch", "---", "Quit"};

}  // namespace quillbar::testing
