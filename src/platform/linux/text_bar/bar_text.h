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

// One line of text as polybar 3.6 shows it: as text, with nothing in it
// read as a formatting tag. polybar reads "%{" as a tag's start anywhere in
// a script's output and has no escape for it ("%%{" and "\%{" still start
// one), so a U+2060 WORD JOINER, which it draws as nothing, goes into each
// "%{". It goes also before a "{" that starts the line and after a "%" that
// ends it, which a "%" or "{" of the module's label around the line would
// make a tag's start.
std::string polybarText(std::string_view line);

// One line of text as tmux 3.3 shows a #() command's output: as text. tmux
// reads the output as a format, so a "#{...}" would show one of its values
// (the host, a pane's path) and a "#[...]" restyle the status line. Each
// "#" is doubled: tmux shows "##" as "#" and reads nothing after it (a
// longer run of them shows shorter still: "####" as "#").
std::string tmuxText(std::string_view line);

// Valid UTF-8 as Pango markup that shows it as it is: &, <, >, ' and " as
// entities, control characters but the line feed and the tab as character
// references (GLib's own escaping, which the markup parser behind Pango
// reads back).
std::string pangoMarkup(std::string_view validUtf8);

}  // namespace quillbar::platform::linux_desktop
