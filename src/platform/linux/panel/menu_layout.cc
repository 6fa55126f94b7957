/*
 * Builds the GVariant replies from the flat item list. Both reply functions select items first,
 * then filter each one's properties and pack them into a dictionary. Helpers returning a bare
 * GVariant* give a floating reference that the enclosing container takes over, while a
 * VariantPointer owns a full reference and releases it itself.
 */
#include "platform/linux/panel/menu_layout.h"

namespace quillbar::platform::linux_desktop {
namespace {

GVariant* layoutNode(const MenuItem& item, const std::vector<const MenuItem*>& children,
                     const std::vector<std::string>& propertyNames) {
  GVariantBuilder childVariants;
  g_variant_builder_init(&childVariants, G_VARIANT_TYPE("av"));
  for (const MenuItem* child : children) {
    // A child is built with no children of its own, so the recursion ends one level down. Its
    // floating node is consumed by the builder.
    g_variant_builder_add(&childVariants, "v", layoutNode(*child, {}, propertyNames));
  }
  VariantPointer properties = menuPropertiesVariant(filterProperties(item.properties, propertyNames));
  // "@" inserts the ready-made dictionary, and the new tuple takes its own reference to it, so
  // properties can still release its own. The child builder is ended and cleared by this call.
  return g_variant_new("(i@a{sv}av)", item.id, properties.get(), &childVariants);
}

}  // namespace

GVariant* menuPropertyValueVariant(const MenuPropertyValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return g_variant_new_boolean(*flag);
  return g_variant_new_string(std::get<std::string>(value).c_str());
}

VariantPointer menuPropertiesVariant(const MenuItemProperties& properties) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  for (const auto& [name, value] : properties) {
    // An empty map adds nothing here and still yields a valid, empty a{sv}, because the builder
    // was given its type.
    g_variant_builder_add(&builder, "{sv}", name.c_str(), menuPropertyValueVariant(value));
  }
  return adoptVariant(g_variant_builder_end(&builder));
}

VariantPointer menuLayoutVariant(const std::vector<MenuItem>& items, std::int32_t parentId, std::int32_t recursionDepth,
                                 const std::vector<std::string>& propertyNames) {
  const MenuItem* parent = findMenuItem(items, parentId);
  if (parent == nullptr) return nullptr;
  // Rows have no submenus, so only the root has children.
  std::vector<const MenuItem*> children;
  // Depth -1, 1 or more all give the same tree: the root and its rows. Depth 0 gives the root with
  // an empty child array.
  if (parentId == kRootMenuItemId && recursionDepth != 0) {
    for (const MenuItem& item : items) {
      if (item.id != kRootMenuItemId) children.push_back(&item);
    }
  }
  return adoptVariant(layoutNode(*parent, children, propertyNames));
}

VariantPointer groupPropertiesVariant(const std::vector<MenuItem>& items, const std::vector<std::int32_t>& ids,
                                      const std::vector<std::string>& propertyNames) {
  std::vector<const MenuItem*> wanted;
  if (ids.empty()) {
    // The root is an item too, so it is included when no ids are given.
    for (const MenuItem& item : items) wanted.push_back(&item);
  }
  for (std::int32_t id : ids) {
    if (const MenuItem* item = findMenuItem(items, id)) wanted.push_back(item);
  }
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
  for (const MenuItem* item : wanted) {
    VariantPointer properties = menuPropertiesVariant(filterProperties(item->properties, propertyNames));
    g_variant_builder_add(&builder, "(i@a{sv})", item->id, properties.get());
  }
  return adoptVariant(g_variant_builder_end(&builder));
}

}  // namespace quillbar::platform::linux_desktop
