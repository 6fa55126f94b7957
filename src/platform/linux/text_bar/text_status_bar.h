#pragma once

#include <memory>

#include "platform/linux/text_bar/bar_output.h"
#include "platform/linux/text_bar/text_bar_format.h"
#include "platform/status_bar.h"

namespace quillbar::platform::linux_desktop {

class TextStatusItem;

// A text bar that reads quillbar's lines from a descriptor: waybar,
// polybar, i3blocks, tmux and the like, whose trays show no text. Nothing of
// it is on the session bus.
class TextStatusBar final : public StatusBar {
 public:
  // ends: what to do when the bar closes its end or the output fails.
  TextStatusBar(TextBarFormat format, int descriptor, BarOutput::Ends ends);

  // The item the bar's lines show. One line shows one item, so there is
  // none for a second call.
  std::shared_ptr<StatusItem> addStatusItem() override;
  // Writes failureLine() at once, for the bars that have one.
  void showFailure(const std::string& text, const std::string& reason) override;

  // Writes the item's line that still waits for the main loop, if any: a
  // program that ends right after an update needs it out first.
  void flush();

 private:
  TextBarFormat format_;
  std::shared_ptr<BarOutput> output_;
  std::weak_ptr<TextStatusItem> item_;
  bool itemGiven_ = false;
};

}  // namespace quillbar::platform::linux_desktop
