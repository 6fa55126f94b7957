#pragma once

namespace quillbar::platform::linux_desktop {

// How a text bar reads the lines on quillbar's standard output.
enum class TextBarFormat {
  // One JSON object a line, "text", "tooltip" and "class", both texts in
  // Pango markup: waybar's custom module with "return-type": "json".
  kWaybar,
  // The status text alone: polybar's custom/script with tail = true,
  // i3blocks' persist blocks, tmux, xmobar.
  kPlain,
};

}  // namespace quillbar::platform::linux_desktop
