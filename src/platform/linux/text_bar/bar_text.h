#pragma once

#include <string>
#include <string_view>

namespace quillbar::platform::linux_desktop {

// The text as UTF-8 that every bar reads the same way: each byte that is
// not part of a UTF-8 character, and each NUL, becomes U+FFFD, the
// replacement character. A NUL would cut the text short in every C string
// it passes through (waybar's label and tooltip among them), as it would on
// D-Bus, where the panel item replaces it the same way.
std::string validText(std::string_view text);

// validText, and each control character (C0, DEL and C1) also U+FFFD: in a
// line-by-line protocol a line feed would end the line early, and in tmux an
// escape sequence would reach the terminal.
std::string oneLineText(std::string_view text);

// Valid UTF-8 as Pango markup that shows it as it is: &, <, >, ' and " as
// entities, control characters but the line feed and the tab as character
// references (GLib's own escaping, which the markup parser behind Pango
// reads back).
std::string pangoMarkup(std::string_view validUtf8);

}  // namespace quillbar::platform::linux_desktop
