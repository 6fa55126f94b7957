/*
 * Turns menu rows into a flat list of dbusmenu items and looks things up in it. The root comes
 * first with id 0, and each row follows with the id its entry or separator already has. Items
 * store only properties that differ from the defaults, so propertyValue falls back to the table of
 * defaults while filterProperties leaves omitted ones out.
 */
#include "platform/linux/panel/menu_item.h"

#include <algorithm>

#include "platform/linux/panel/dbusmenu_label.h"

namespace quillbar::platform::linux_desktop {
namespace {

// Also decides which names count as known: propertyValue returns nothing for a name that is in
// neither the item nor this table.
const std::map<std::string, MenuPropertyValue>& propertyDefaults() {
  static const std::map<std::string, MenuPropertyValue> defaults{
      {"type", std::string("standard")},   {"label", std::string()}, {"enabled", true}, {"visible", true},
      {"children-display", std::string()},
  };
  return defaults;
}

struct RowToItem {
  MenuItem operator()(const std::shared_ptr<MenuEntry>& entry) const {
    MenuItem item{static_cast<std::int32_t>(entry->id()), {}};
    // An empty title equals the default label, so the property is omitted.
    if (!entry->title().empty()) item.properties["label"] = dbusmenuLabel(entry->title());
    return item;
  }
  MenuItem operator()(const MenuSeparator& separator) const {
    return MenuItem{static_cast<std::int32_t>(separator.id), {{"type", std::string("separator")}}};
  }
};

}  // namespace

MenuItem rootMenuItem() { return MenuItem{kRootMenuItemId, {{"children-display", std::string("submenu")}}}; }

MenuItem menuItemForRow(const MenuRow& row) { return std::visit(RowToItem{}, row); }

std::vector<MenuItem> menuItems(const Menu* menu) {
  std::vector<MenuItem> items{rootMenuItem()};
  if (menu == nullptr) return items;
  for (const MenuRow& row : menu->rows()) items.push_back(menuItemForRow(row));
  return items;
}

// Scans in order and points into items, so the result lasts only until that vector is changed or
// destroyed; null when no item has the id.
const MenuItem* findMenuItem(const std::vector<MenuItem>& items, std::int32_t id) {
  auto found = std::find_if(items.begin(), items.end(), [id](const MenuItem& item) { return item.id == id; });
  return found == items.end() ? nullptr : &*found;
}

MenuItemProperties filterProperties(const MenuItemProperties& properties, const std::vector<std::string>& names) {
  if (names.empty()) return properties;
  MenuItemProperties kept;
  // Unknown names are skipped, and a repeated name adds nothing, because insert keeps the existing
  // key.
  for (const std::string& name : names) {
    if (auto found = properties.find(name); found != properties.end()) kept.insert(*found);
  }
  return kept;
}

std::optional<MenuPropertyValue> propertyValue(const MenuItem& item, const std::string& name) {
  if (auto found = item.properties.find(name); found != item.properties.end()) return found->second;
  if (auto fallback = propertyDefaults().find(name); fallback != propertyDefaults().end()) return fallback->second;
  return std::nullopt;
}

}  // namespace quillbar::platform::linux_desktop
