/*
 * Compares two item lists by id and packs the differences into one signal's arguments. Each item
 * present in both goes through two passes: setOrChanged walks the new properties for values to
 * send, and namesGoneBack walks the old ones for names now missing. For example, {enabled: false,
 * label: "A"} becoming {label: "B"} sends label "B" as updated and "enabled" as removed.
 */
#include "platform/linux/panel/menu_property_changes.h"

#include "platform/linux/panel/menu_layout.h"

namespace quillbar::platform::linux_desktop {
namespace {

MenuItemProperties setOrChanged(const MenuItemProperties& before, const MenuItemProperties& after) {
  MenuItemProperties changed;
  for (const auto& [name, value] : after) {
    auto old = before.find(name);
    if (old == before.end() || old->second != value) changed.emplace(name, value);
  }
  return changed;
}

GVariant* namesGoneBack(const MenuItemProperties& before, const MenuItemProperties& after) {
  GVariantBuilder names;
  g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
  for (const auto& [name, value] : before) {
    if (!after.contains(name)) g_variant_builder_add(&names, "s", name.c_str());
  }
  return g_variant_builder_end(&names);
}

}  // namespace

VariantPointer itemsPropertiesUpdatedArguments(const std::vector<MenuItem>& before,
                                               const std::vector<MenuItem>& after) {
  GVariantBuilder updated;
  GVariantBuilder removed;
  g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
  g_variant_builder_init(&removed, G_VARIANT_TYPE("a(ias)"));
  bool anyChange = false;
  for (const MenuItem& now : after) {
    const MenuItem* old = findMenuItem(before, now.id);
    // Items without an old counterpart are skipped; items found only in before are never visited.
    if (old == nullptr || old->properties == now.properties) continue;
    anyChange = true;
    MenuItemProperties changed = setOrChanged(old->properties, now.properties);
    // An item that only lost properties gets no entry in the updated array, and one that lost none
    // gets no entry in the removed array.
    if (!changed.empty()) {
      VariantPointer properties = menuPropertiesVariant(changed);
      g_variant_builder_add(&updated, "(i@a{sv})", now.id, properties.get());
    }
    VariantPointer gone = adoptVariant(namesGoneBack(old->properties, now.properties));
    if (g_variant_n_children(gone.get()) > 0) g_variant_builder_add(&removed, "(i@as)", now.id, gone.get());
  }
  // Built even when nothing changed, because this call ends both builders and frees what they
  // hold.
  VariantPointer arguments = adoptVariant(g_variant_new("(a(ia{sv})a(ias))", &updated, &removed));
  return anyChange ? std::move(arguments) : nullptr;
}

}  // namespace quillbar::platform::linux_desktop
