#pragma once

#include <optional>
#include <string>

#include "platform/linux/text_bar/bar_content.h"
#include "platform/linux/text_bar/text_bar_format.h"

namespace quillbar::platform::linux_desktop {

// The line the bar reads for the content, without its line feed. The
// texts are the display's (see bar_text.h), so each holds no line feed;
// the line then holds none either.
//
// waybar: {"text": ..., "tooltip": ..., "class": ...} with both texts as
// Pango markup. The tooltip is the detail sections' titles, one a line,
// with an empty line between sections. The class is "waiting" while the
// menu has no detail and "showing" once it has: waybar's style sheet can
// tell the two apart (#custom-quillbar.waiting).
//
// polybar: polybarText() of the status text.
//
// plain: the status text.
//
// tmux: tmuxText() of the status text.
//
// genmon: <txt>...</txt><tool>...</tool>, the status text and the tooltip
// as Pango markup, the tooltip's line feeds as character references. No
// "<" of the texts survives the markup, so no tag of genmon's (<click>,
// <txtclick>: a command run on a click) can come from a name.
std::string barLine(TextBarFormat format, const BarContent& content);

// The line that shows text in the place of the price and the reason, for a
// bar that shows a command's output whatever its exit status: genmon, which
// reads standard output, or standard error when that is empty. Its line is
// barLine's with the reason as the tooltip. The other bars read the exit
// status, and get none.
std::optional<std::string> failureLine(TextBarFormat format, const std::string& text, const std::string& reason);

}  // namespace quillbar::platform::linux_desktop
