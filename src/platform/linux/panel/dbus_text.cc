/*
 * Copies a text byte by byte, putting the three UTF-8 bytes of U+FFFD for each NUL, so multi-byte
 * characters pass unchanged.
 */
#include "platform/linux/panel/dbus_text.h"

namespace quillbar::platform::linux_desktop {

std::string dbusText(std::string_view text) {
  constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
  std::string carried;
  carried.reserve(text.size());
  for (char character : text) {
    if (character == '\0') {
      carried.append(kReplacementCharacter);
    } else {
      carried.push_back(character);
    }
  }
  return carried;
}

}  // namespace quillbar::platform::linux_desktop
