#pragma once

#include <vector>

#include "platform/linux/panel/glib_pointers.h"
#include "platform/linux/panel/menu_item.h"

namespace quillbar::platform::linux_desktop {

// The (a(ia{sv})a(ias)) arguments of ItemsPropertiesUpdated for the items
// that are in both lists with different properties: what was set or changed,
// and what went back to its default. Null when no such item changed; items
// that came or went are LayoutUpdated's news.
VariantPointer itemsPropertiesUpdatedArguments(const std::vector<MenuItem>& before, const std::vector<MenuItem>& after);

}  // namespace quillbar::platform::linux_desktop
