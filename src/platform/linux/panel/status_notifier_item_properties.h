#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/panel/coin_pixmap.h"
#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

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

// The Title and the tooltip's title: the text, or the program's name before any.
std::string statusItemTitle(const StatusItemState& state);
// The label, as XAyatanaLabel and its signal carry it.
std::string statusItemLabel(const StatusItemState& state);

}  // namespace quillbar::platform::linux_desktop
