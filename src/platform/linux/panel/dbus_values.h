#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/linux/panel/coin_pixmap.h"
#include "platform/linux/panel/glib_pointers.h"
#include "platform/menu.h"

// What the item and its menu send over D-Bus, computed from plain state:
// pure functions, tested without a bus. The item and the exporter only
// carry these values to the bus.
namespace quillbar::platform::linux_desktop {

// ---- Text ----
//
// The texts come from the display as it shows them (shownText()): valid
// UTF-8 that holds no control character, NUL included, so a D-Bus string
// carries each as it is. The functions here only encode them for the
// readers that read more than text.

// The text as the tooltip's title carries it: "&" and "<" as entities.
// waybar's tray and MATE's notification area read that title as Pango
// markup, where a bare "&" or "<" fails to parse and leaves no tooltip, or
// a stale one with an old price; KDE Plasma and XFCE read it as plain text
// and show such a name with the entity, which keeps its price readable.
// Quotes and ">" parse as they are, so they are left for the plain hosts.
std::string tooltipTitleMarkup(std::string_view text);

// The dbusmenu "label" for a row's title. Menu clients read a single "_" as
// a mnemonic marker and "__" as an underscore, so every underscore is doubled
// to show the title as it is.
std::string dbusmenuLabel(std::string_view title);

// ---- The item ----

// What the item's properties are computed from.
struct StatusItemState {
  std::optional<std::string> text;
  std::string iconThemePath;
  std::vector<IconPixmap> pixmaps;
};

namespace status_item_identity {
inline constexpr char kId[] = "quillbar";
inline constexpr char kIconName[] = "quillbar";
// Panels size the label from this; it is as wide as a typical price title.
inline constexpr char kLabelGuide[] = "Quillar: $00,000.00";
}  // namespace status_item_identity

// The value of one org.kde.StatusNotifierItem property; null for a name the
// item does not have.
VariantPointer statusItemProperty(std::string_view name, const StatusItemState& state);

// Every property of the item, as Properties.GetAll answers: an a{sv}.
VariantPointer statusItemProperties(const StatusItemState& state);

// The Title and the tooltip's title: the text, or the program's name before any.
std::string statusItemTitle(const StatusItemState& state);
// The label, as XAyatanaLabel and its signal carry it.
std::string statusItemLabel(const StatusItemState& state);

// The properties made from the text whose values differ between the two
// states, in a fixed order: Title, ToolTip, XAyatanaLabel. Empty when a new
// text reads the same on the bus, so that hosts hear of nothing.
std::vector<const char*> changedTextProperties(const StatusItemState& before, const StatusItemState& after);

// Whether an entry of a watcher's RegisteredStatusNotifierItems, or the
// argument of its StatusNotifierItemUnregistered, names the item served at
// objectPath on the connection with uniqueName. Watchers spell an item
// registered by path "<unique name><path>" (KDE, waybar, ayatana) or
// "<unique name>@<path>" (GNOME's AppIndicator extension).
bool isEntryOfItem(std::string_view entry, std::string_view uniqueName, std::string_view objectPath);

// ---- The menu ----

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

// The root alone: the menu before any rows.
std::vector<MenuItem> emptyMenuItems();

// The root, then one item per row in order, numbered so that a host holding
// the menu open keeps working ids across a rebuild: a row in the place of an
// announced row of its kind (entry or separator) keeps that row's id; any
// other row takes nextId, which then goes up. The model may rebuild its
// menu with new entries on every update; the ids do not follow the entries.
std::vector<MenuItem> menuItemsForRows(const std::vector<MenuItem>& announced, const std::vector<MenuRow>& rows,
                                       std::int32_t& nextId);

// Whether both hold the same items in the same order, whatever their
// properties: when they do, hosts need no LayoutUpdated, only the new
// properties.
bool sameLayout(const std::vector<MenuItem>& before, const std::vector<MenuItem>& after);

const MenuItem* findMenuItem(const std::vector<MenuItem>& items, std::int32_t id);

// A property's value, its dbusmenu default when omitted, none for a name
// dbusmenu does not define.
std::optional<MenuPropertyValue> propertyValue(const MenuItem& item, const std::string& name);
// A property's value as a variant (floating).
GVariant* menuPropertyValueVariant(const MenuPropertyValue& value);

// The properties a caller asked for by name (no names: all of them). Only
// the names an item here can hold are kept, so that what a caller sends
// never costs more than the menu holds.
struct MenuPropertySelection {
  bool all = true;
  std::set<std::string, std::less<>> names;

  bool wants(std::string_view name) const { return all || names.contains(name); }
};

// The selection for an "as" of names, read one by one in place: a caller
// may send millions.
MenuPropertySelection menuPropertySelection(GVariant* names);

// GetLayout's (ia{sv}av) below parentId, down recursionDepth levels (-1: all,
// 0: the parent alone), each item with the properties selected. Null when no
// item has parentId.
VariantPointer menuLayoutVariant(const std::vector<MenuItem>& items, std::int32_t parentId, std::int32_t recursionDepth,
                                 const MenuPropertySelection& selection = {});

// GetGroupProperties' a(ia{sv}) for the ids (empty: every item), each item
// once, in the order first asked; ids no item has are left out, as menu
// clients expect. The reply is never longer than the menu, however many
// ids come.
VariantPointer groupPropertiesVariant(const std::vector<MenuItem>& items, std::span<const std::int32_t> ids,
                                      const MenuPropertySelection& selection = {});

// The (a(ia{sv})a(ias)) arguments of ItemsPropertiesUpdated for the items
// that are in both lists with different properties: what was set or changed,
// and what went back to its default. Null when no such item changed; items
// that came or went are LayoutUpdated's news.
VariantPointer itemsPropertiesUpdatedArguments(const std::vector<MenuItem>& before, const std::vector<MenuItem>& after);

}  // namespace quillbar::platform::linux_desktop
