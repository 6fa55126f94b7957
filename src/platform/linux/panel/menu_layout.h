#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/panel/glib_pointers.h"
#include "platform/linux/panel/menu_item.h"

// Menu items → the values of dbusmenu's replies; pure, no bus.
namespace quillbar::platform::linux_desktop {

// A property's value as a variant (floating).
GVariant* menuPropertyValueVariant(const MenuPropertyValue& value);

// An a{sv} of the properties.
VariantPointer menuPropertiesVariant(const MenuItemProperties& properties);

// GetLayout's (ia{sv}av) below parentId, down recursionDepth levels (-1: all,
// 0: the parent alone), each item with the properties named (empty: all).
// Null when no item has parentId.
VariantPointer menuLayoutVariant(const std::vector<MenuItem>& items, std::int32_t parentId, std::int32_t recursionDepth,
                                 const std::vector<std::string>& propertyNames);

// GetGroupProperties' a(ia{sv}) for the ids (empty: every item); ids no item
// has are left out, as menu clients expect.
VariantPointer groupPropertiesVariant(const std::vector<MenuItem>& items, const std::vector<std::int32_t>& ids,
                                      const std::vector<std::string>& propertyNames);

}  // namespace quillbar::platform::linux_desktop
