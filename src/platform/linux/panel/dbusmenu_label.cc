/*
 * Passes the title through dbusText first, then copies it character by character with underscores
 * doubled: "a_b" becomes "a__b".
 */
#include "platform/linux/panel/dbusmenu_label.h"

#include "platform/linux/panel/dbus_text.h"

namespace quillbar::platform::linux_desktop {

std::string dbusmenuLabel(std::string_view title) {
  std::string label;
  label.reserve(title.size());
  for (char character : dbusText(title)) {
    label.push_back(character);
    if (character == '_') label.push_back('_');
  }
  return label;
}

}  // namespace quillbar::platform::linux_desktop
