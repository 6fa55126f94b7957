/*
 * Turns the item's state and the menu's rows into the GVariants that go over D-Bus. The item's
 * half rests on one table from property name to function, which answers a single property, the
 * whole set and the question of which texts changed. The menu's half turns rows into numbered
 * MenuItems, and those into a layout, a group of properties or the difference between two lists.
 * MenuItems leave out default values, so code that needs a property's effective value goes through
 * propertyValue(). Inner helpers mostly pass floating variants, which the call they are handed to
 * consumes; results for callers are mostly wrapped in a VariantPointer.
 */
#include "platform/linux/panel/dbus_values.h"

#include <algorithm>
#include <functional>

#include "platform/linux/panel/dbus_names.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace item_names = dbus_names::status_notifier_item;
namespace menu_names = dbus_names::dbusmenu;

// ---- The item ----

using PropertyFunction = std::function<GVariant*(const StatusItemState&)>;

// The value must be valid UTF-8 that ends in a NUL, as g_variant_new_string() requires.
GVariant* stringValue(const char* value) { return g_variant_new_string(value); }
// An empty array has no child to take its type from, so the element type is given: width, height
// and the pixel bytes.
GVariant* noPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// The fields are icon name, pixmaps, title and description. The "@" takes the floating array as a
// ready value and consumes it, so nothing is left to release. The description stays empty, and the
// title alone needs the markup encoding.
GVariant* toolTip(const StatusItemState& state) {
  // No pixmaps: hosts draw IconName beside the tooltip's text.
  return g_variant_new("(s@a(iiay)ss)", status_item_identity::kIconName, noPixmaps(),
                       tooltipTitleMarkup(statusItemTitle(state)).c_str(), "");
}

const std::map<std::string_view, PropertyFunction>& propertyFunctions() {
  using State = const StatusItemState&;
  // Built on the first call and shared afterwards. The map sorts by name, so
  // statusItemProperties() lists the properties alphabetically and not in the order written here.
  // Each function hands its caller one reference to adopt; IconPixmap needs g_variant_ref() for
  // that, because the temporary pointer gives up its own reference when the statement ends.
  static const std::map<std::string_view, PropertyFunction> kFunctions{
      {item_names::kPropertyCategory, [](State) { return stringValue("ApplicationStatus"); }},
      {item_names::kPropertyId, [](State) { return stringValue(status_item_identity::kId); }},
      {item_names::kPropertyTitle, [](State state) { return stringValue(statusItemTitle(state).c_str()); }},
      // Several panels hide "Passive" items.
      {item_names::kPropertyStatus, [](State) { return stringValue("Active"); }},
      {item_names::kPropertyWindowId, [](State) { return g_variant_new_int32(0); }},
      {item_names::kPropertyIconName, [](State) { return stringValue(status_item_identity::kIconName); }},
      {item_names::kPropertyIconThemePath, [](State state) { return stringValue(state.iconThemePath.c_str()); }},
      {item_names::kPropertyIconPixmap,
       [](State state) { return g_variant_ref(iconPixmapsVariant(state.pixmaps).get()); }},
      // The optional icons, empty: hosts such as LXQt ask for every one and
      // log each that does not answer.
      {item_names::kPropertyOverlayIconName, [](State) { return stringValue(""); }},
      {item_names::kPropertyOverlayIconPixmap, [](State) { return noPixmaps(); }},
      {item_names::kPropertyAttentionIconName, [](State) { return stringValue(""); }},
      {item_names::kPropertyAttentionIconPixmap, [](State) { return noPixmaps(); }},
      {item_names::kPropertyAttentionMovieName, [](State) { return stringValue(""); }},
      {item_names::kPropertyToolTip, toolTip},
      // With no Activate method as well, hosts open the menu on a left click.
      {item_names::kPropertyItemIsMenu, [](State) { return g_variant_new_boolean(TRUE); }},
      {item_names::kPropertyMenu, [](State) { return g_variant_new_object_path(menu_names::kObjectPath); }},
      {item_names::kPropertyLabel, [](State state) { return stringValue(statusItemLabel(state).c_str()); }},
      {item_names::kPropertyLabelGuide, [](State) { return stringValue(status_item_identity::kLabelGuide); }},
      {item_names::kPropertyOrderingIndex, [](State) { return g_variant_new_uint32(0); }},
  };
  return kFunctions;
}

// ---- The menu ----

const MenuItemProperties& propertyDefaults() {
  // Doubles as the list of names a client can select: menuPropertySelection() ignores a name that
  // is not a key here, and its early exit compares against the size of this map.
  static const MenuItemProperties kDefaults{
      {menu_names::kItemType, std::string("standard")},
      {menu_names::kItemLabel, std::string()},
      {menu_names::kItemEnabled, true},
      {menu_names::kItemVisible, true},
      {menu_names::kItemChildrenDisplay, std::string()},
  };
  return kDefaults;
}

// A menu client takes "submenu" as the sign that a node has children. rowProperties() never sets
// it, which keeps rows as leaves.
MenuItem rootMenuItem() {
  return MenuItem{kRootMenuItemId, {{menu_names::kItemChildrenDisplay, std::string("submenu")}}};
}

// An ordinary entry has no type at all, since "standard" is the default, so a missing key means
// "not a separator".
bool isSeparator(const MenuItem& item) {
  auto type = item.properties.find(menu_names::kItemType);
  return type != item.properties.end() && type->second == MenuPropertyValue(std::string("separator"));
}

// An empty title equals the label's default and is left out, to keep the map free of defaults. A
// row that is not a separator must hold a non-null entry.
MenuItemProperties rowProperties(const MenuRow& row) {
  if (std::holds_alternative<MenuSeparator>(row)) return {{menu_names::kItemType, std::string("separator")}};
  const std::string& title = std::get<std::shared_ptr<MenuEntry>>(row)->title();
  if (title.empty()) return {};
  return {{menu_names::kItemLabel, dbusmenuLabel(title)}};
}

MenuItemProperties filterProperties(const MenuItemProperties& properties, const MenuPropertySelection& selection) {
  if (selection.all) return properties;
  MenuItemProperties kept;
  for (const auto& property : properties) {
    if (selection.wants(property.first)) kept.insert(property);
  }
  return kept;
}

VariantPointer menuPropertiesVariant(const MenuItemProperties& properties) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  for (const auto& [name, value] : properties) {
    // The "v" in the format boxes the floating value and consumes it.
    g_variant_builder_add(&builder, "{sv}", name.c_str(), menuPropertyValueVariant(value));
  }
  return adoptVariant(g_variant_builder_end(&builder));
}

// Calls itself once per child with an empty child list, so it goes one level deep at most. Handing
// over &childVariants makes g_variant_new() end that builder. The properties keep their own
// pointer, and the new tuple takes a further reference. A root with one row titled "A" gives (0,
// {children-display: "submenu"}, [(1, {label: "A"}, [])]) if the row's id is 1.
GVariant* layoutNode(const MenuItem& item, const std::vector<const MenuItem*>& children,
                     const MenuPropertySelection& selection) {
  GVariantBuilder childVariants;
  g_variant_builder_init(&childVariants, G_VARIANT_TYPE("av"));
  for (const MenuItem* child : children) {
    g_variant_builder_add(&childVariants, "v", layoutNode(*child, {}, selection));
  }
  VariantPointer properties = menuPropertiesVariant(filterProperties(item.properties, selection));
  return g_variant_new("(i@a{sv}av)", item.id, properties.get(), &childVariants);
}

// From {label: "A"} to {label: "B"} this gives {label: "B"}. A name found only in before is left
// to removedNames().
MenuItemProperties setOrChanged(const MenuItemProperties& before, const MenuItemProperties& after) {
  MenuItemProperties changed;
  for (const auto& [name, value] : after) {
    auto old = before.find(name);
    if (old == before.end() || old->second != value) changed.emplace(name, value);
  }
  return changed;
}

// A name that is gone from the map is back at its default, and a client must be told so or it
// keeps the old value. From {label: "A"} to {} this gives ["label"].
GVariant* removedNames(const MenuItemProperties& before, const MenuItemProperties& after) {
  GVariantBuilder names;
  g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
  for (const auto& [name, value] : before) {
    if (!after.contains(name)) g_variant_builder_add(&names, "s", name.c_str());
  }
  return g_variant_builder_end(&names);
}

}  // namespace

// Works byte by byte, which is right for UTF-8, as no byte of a multi-byte character equals "&" or
// "<". "A<B & C" becomes "A&lt;B &amp; C". Apply it once: a second pass would encode the "&" of
// each entity again.
std::string tooltipTitleMarkup(std::string_view text) {
  std::string markup;
  markup.reserve(text.size());
  for (char character : text) {
    if (character == '&') {
      markup.append("&amp;");
    } else if (character == '<') {
      markup.append("&lt;");
    } else {
      markup.push_back(character);
    }
  }
  return markup;
}

// "a_b" becomes "a__b". Apply it once, as a second pass would double the underscores again and the
// menu would show two.
std::string dbusmenuLabel(std::string_view title) {
  std::string label;
  label.reserve(title.size());
  for (char character : title) {
    label.push_back(character);
    if (character == '_') label.push_back('_');
  }
  return label;
}

VariantPointer statusItemProperty(std::string_view name, const StatusItemState& state) {
  auto found = propertyFunctions().find(name);
  if (found == propertyFunctions().end()) return nullptr;
  return adoptVariant(found->second(state));
}

VariantPointer statusItemProperties(const StatusItemState& state) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  for (const auto& [name, function] : propertyFunctions()) {
    // Floating or not: IconPixmap comes with a reference of its own.
    VariantPointer value = adoptVariant(function(state));
    // The name is copied to a std::string because a string_view does not promise a closing NUL.
    // The builder takes its own reference, and value drops its one at the end of each turn.
    g_variant_builder_add(&builder, "{sv}", std::string(name).c_str(), value.get());
  }
  return adoptVariant(g_variant_builder_end(&builder));
}

// The fallback is for an unset text; one that is set but empty gives an empty title.
std::string statusItemTitle(const StatusItemState& state) { return state.text.value_or(status_item_identity::kId); }

std::string statusItemLabel(const StatusItemState& state) { return state.text.value_or(""); }

std::vector<const char*> changedTextProperties(const StatusItemState& before, const StatusItemState& after) {
  std::vector<const char*> changed;
  for (const char* name : {item_names::kPropertyTitle, item_names::kPropertyToolTip, item_names::kPropertyLabel}) {
    // Compares the finished values and not the texts, since different states can read the same.
    // When an unset text becomes "quillbar", Title and ToolTip already said so, and only
    // XAyatanaLabel is reported.
    if (!g_variant_equal(statusItemProperty(name, before).get(), statusItemProperty(name, after).get())) {
      changed.push_back(name);
    }
  }
  return changed;
}

bool isEntryOfItem(std::string_view entry, std::string_view uniqueName, std::string_view objectPath) {
  if (!entry.starts_with(uniqueName)) return false;
  std::string_view rest = entry.substr(uniqueName.size());
  if (rest.starts_with('@')) rest.remove_prefix(1);
  // The whole rest must match, because one unique name can begin another. With uniqueName ":1.4",
  // the entry ":1.42/StatusNotifierItem" passes the prefix test but leaves "2/StatusNotifierItem"
  // and is refused.
  return rest == objectPath;
}

std::vector<MenuItem> emptyMenuItems() { return {rootMenuItem()}; }

std::vector<MenuItem> menuItemsForRows(const std::vector<MenuItem>& announced, const std::vector<MenuRow>& rows,
                                       std::int32_t& nextId) {
  std::vector<MenuItem> items = emptyMenuItems();
  for (std::size_t place = 0; place < rows.size(); ++place) {
    MenuItem item{0, rowProperties(rows[place])};
    // announced[0] is the root; rows follow it.
    const MenuItem* there = place + 1 < announced.size() ? &announced[place + 1] : nullptr;
    // Say the announced rows are entry 1, separator 2, entry 3, the new rows are entry, entry,
    // separator, and nextId is 4. The first keeps 1, the others differ in kind and take 4 and 5,
    // and nextId ends at 6. The caller must keep nextId above the ids in use and above the root's
    // 0, or two items would share an id.
    item.id = there != nullptr && isSeparator(*there) == isSeparator(item) ? there->id : nextId++;
    items.push_back(std::move(item));
  }
  return items;
}

bool sameLayout(const std::vector<MenuItem>& before, const std::vector<MenuItem>& after) {
  // Lists of different length compare as unequal. Two entries that swap titles keep their ids by
  // place, so the layout counts as the same and the swap travels as changed properties.
  return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                    [](const MenuItem& old, const MenuItem& now) { return old.id == now.id; });
}

// The result points into items and is valid only while that vector is unchanged.
const MenuItem* findMenuItem(const std::vector<MenuItem>& items, std::int32_t id) {
  auto found = std::find_if(items.begin(), items.end(), [id](const MenuItem& item) { return item.id == id; });
  return found == items.end() ? nullptr : &*found;
}

std::optional<MenuPropertyValue> propertyValue(const MenuItem& item, const std::string& name) {
  if (auto found = item.properties.find(name); found != item.properties.end()) return found->second;
  if (auto fallback = propertyDefaults().find(name); fallback != propertyDefaults().end()) return fallback->second;
  return std::nullopt;
}

GVariant* menuPropertyValueVariant(const MenuPropertyValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return g_variant_new_boolean(*flag);
  return g_variant_new_string(std::get<std::string>(value).c_str());
}

MenuPropertySelection menuPropertySelection(GVariant* names) {
  MenuPropertySelection selection;
  GVariantIter iter;
  g_variant_iter_init(&iter, names);
  const gchar* name = nullptr;
  // "&s" lends the string out of names without a copy, so there is nothing to free.
  while (g_variant_iter_next(&iter, "&s", &name)) {
    // Cleared even for an unknown name: a caller who asks for unknown names alone gets items with
    // no properties, not with all of them.
    selection.all = false;
    if (propertyDefaults().contains(name)) selection.names.emplace(name);
    // Every name an item can hold is in: the rest cannot add to it.
    if (selection.names.size() == propertyDefaults().size()) return MenuPropertySelection{};
  }
  return selection;
}

VariantPointer menuLayoutVariant(const std::vector<MenuItem>& items, std::int32_t parentId, std::int32_t recursionDepth,
                                 const MenuPropertySelection& selection) {
  const MenuItem* parent = findMenuItem(items, parentId);
  if (parent == nullptr) return nullptr;
  // Rows have no submenus, so only the root has children.
  std::vector<const MenuItem*> children;
  // With a single level of rows, -1 and any positive depth give the same answer. A row as the
  // parent comes back alone, with an empty child list.
  if (parentId == kRootMenuItemId && recursionDepth != 0) {
    for (const MenuItem& item : items) {
      if (item.id != kRootMenuItemId) children.push_back(&item);
    }
  }
  return adoptVariant(layoutNode(*parent, children, selection));
}

VariantPointer groupPropertiesVariant(const std::vector<MenuItem>& items, std::span<const std::int32_t> ids,
                                      const MenuPropertySelection& selection) {
  std::vector<const MenuItem*> wanted;
  if (ids.empty()) {
    for (const MenuItem& item : items) wanted.push_back(&item);
  }
  for (std::int32_t id : ids) {
    // Every item is in already: the rest of the ids cannot add one.
    if (wanted.size() == items.size()) break;
    const MenuItem* item = findMenuItem(items, id);
    // Keeping wanted free of duplicates is what lets its size show above that the whole menu is
    // in. On a menu with ids 0, 1 and 2, a request for 2, 2, 9 returns item 2 alone.
    if (item != nullptr && std::find(wanted.begin(), wanted.end(), item) == wanted.end()) wanted.push_back(item);
  }
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
  for (const MenuItem* item : wanted) {
    VariantPointer properties = menuPropertiesVariant(filterProperties(item->properties, selection));
    g_variant_builder_add(&builder, "(i@a{sv})", item->id, properties.get());
  }
  return adoptVariant(g_variant_builder_end(&builder));
}

VariantPointer itemsPropertiesUpdatedArguments(const std::vector<MenuItem>& before,
                                               const std::vector<MenuItem>& after) {
  GVariantBuilder updated;
  GVariantBuilder removed;
  g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
  g_variant_builder_init(&removed, G_VARIANT_TYPE("a(ias)"));
  bool anyChange = false;
  for (const MenuItem& now : after) {
    const MenuItem* old = findMenuItem(before, now.id);
    // An item without an old counterpart is new and is skipped here, as is one whose properties
    // are equal.
    if (old == nullptr || old->properties == now.properties) continue;
    anyChange = true;
    MenuItemProperties changed = setOrChanged(old->properties, now.properties);
    if (!changed.empty()) {
      VariantPointer properties = menuPropertiesVariant(changed);
      g_variant_builder_add(&updated, "(i@a{sv})", now.id, properties.get());
    }
    VariantPointer gone = adoptVariant(removedNames(old->properties, now.properties));
    // An item can appear in both arrays or in one. If its label went from "A" to empty, it adds
    // nothing to updated and (id, ["label"]) to removed.
    if (g_variant_n_children(gone.get()) > 0) g_variant_builder_add(&removed, "(i@as)", now.id, gone.get());
  }
  // Built even when nothing changed, because this call ends both builders and so releases what
  // they hold.
  VariantPointer arguments = adoptVariant(g_variant_new("(a(ia{sv})a(ias))", &updated, &removed));
  return anyChange ? std::move(arguments) : nullptr;
}

}  // namespace quillbar::platform::linux_desktop
