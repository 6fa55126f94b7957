/*
 * Hands out one status item and shares one output with it, so failure lines and the item's lines
 * reach the same descriptor. The bar refers to the item weakly: its users keep it alive, and
 * flush() does nothing before it exists or once it is gone.
 */
#include "platform/linux/text_bar/text_status_bar.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/linux/text_bar/bar_line.h"
#include "platform/linux/text_bar/text_status_item.h"

namespace quillbar::platform::linux_desktop {

TextStatusBar::TextStatusBar(TextBarFormat format, int descriptor, BarOutput::Ends ends)
    : format_(format), output_(std::make_shared<BarOutput>(descriptor, std::move(ends))) {}

std::shared_ptr<StatusItem> TextStatusBar::addStatusItem() {
  if (itemGiven_) return nullptr;
  // Stays set after the item is destroyed, so a later call still gets null.
  itemGiven_ = true;
  auto item = std::make_shared<TextStatusItem>(format_, output_);
  item_ = item;
  return item;
}

void TextStatusBar::showFailure(const std::string& text, const std::string& reason) {
  if (const std::optional<std::string> line = failureLine(format_, text, reason)) output_->writeLine(*line);
}

void TextStatusBar::flush() {
  if (auto item = item_.lock()) item->flush();
}

}  // namespace quillbar::platform::linux_desktop
