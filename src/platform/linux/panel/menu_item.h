#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/menu.h"

namespace quillbar::platform::linux_desktop {

using MenuPropertyValue = std::variant<bool, std::string>;
// Only the properties that differ from their dbusmenu defaults.
using MenuItemProperties = std::map<std::string, MenuPropertyValue>;

// One node of the dbusmenu tree as a menu client sees it.
struct MenuItem {
  std::int32_t id;
  MenuItemProperties properties;

  bool operator==(const MenuItem&) const = default;
};

// The id of the dbusmenu root, the parent of every row.
inline constexpr std::int32_t kRootMenuItemId = 0;

MenuItem rootMenuItem();
MenuItem menuItemForRow(const MenuRow& row);
// The root first, then one item per row in order; just the root without a menu.
std::vector<MenuItem> menuItems(const Menu* menu);
const MenuItem* findMenuItem(const std::vector<MenuItem>& items, std::int32_t id);

// The properties named, or all of them when names is empty.
MenuItemProperties filterProperties(const MenuItemProperties& properties, const std::vector<std::string>& names);
// A property's value, its dbusmenu default when omitted, none for a name
// dbusmenu does not define.
std::optional<MenuPropertyValue> propertyValue(const MenuItem& item, const std::string& name);

}  // namespace quillbar::platform::linux_desktop
