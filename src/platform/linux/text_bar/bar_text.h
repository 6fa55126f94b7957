#pragma once

#include <string>
#include <string_view>

namespace quillbar::platform::linux_desktop {

// The encoders of the text bars' lines. The texts come from the display as
// it shows them (shownText()): valid UTF-8 on one line, with no control
// character. Each encoder only keeps what its bar reads as more than text
// from acting.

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

// The text as Pango markup that shows it as it is: &, <, >, ' and " as
// entities (GLib's own escaping, which the markup parser behind Pango reads
// back).
std::string pangoMarkup(std::string_view text);

}  // namespace quillbar::platform::linux_desktop
