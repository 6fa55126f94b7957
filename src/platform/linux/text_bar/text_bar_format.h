#pragma once

namespace quillbar::platform::linux_desktop {

// How a text bar reads the lines on quillbar's standard output.
enum class TextBarFormat {
  // One JSON object a line, "text", "tooltip" and "class", both texts in
  // Pango markup: waybar's custom module with "return-type": "json".
  kWaybar,
  // The status text with what polybar would read as a formatting tag shown
  // as text: polybar's custom/script with tail = true.
  kPolybar,
  // The status text alone, for bars that show a command's output as plain
  // text: i3blocks' blocks without markup. Not for a bar that reads markup
  // from it, where a name could act.
  kPlain,
  // The status text with each "#" doubled, which tmux's #() shows as one.
  kTmux,
  // "<txt>" the status text "</txt><tool>" the detail "</tool>", both as
  // Pango markup: xfce4-genmon-plugin, which reads its tags and markup
  // anywhere in a command's output, plain output too.
  kGenmon,
};

}  // namespace quillbar::platform::linux_desktop
