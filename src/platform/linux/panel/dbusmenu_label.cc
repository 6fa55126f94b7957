#include "platform/linux/panel/dbusmenu_label.h"

namespace quillbar::platform::linux_desktop {

std::string dbusmenuLabel(std::string_view title) {
  std::string label;
  label.reserve(title.size());
  for (char character : title) {
    label.push_back(character);
    if (character == '_') label.push_back('_');
  }
  return label;
}

}  // namespace quillbar::platform::linux_desktop
