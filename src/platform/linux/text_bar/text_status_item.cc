/*
 * Gathers changes of the text and the menu into one line. The setters and the menu's listener all
 * go through changed(), which schedules a single idle source; onIdle() or flush() then builds the
 * line from the state at that moment.
 */
#include "platform/linux/text_bar/text_status_item.h"

#include <utility>

#include "platform/linux/text_bar/bar_line.h"

namespace quillbar::platform::linux_desktop {

TextStatusItem::TextStatusItem(TextBarFormat format, std::shared_ptr<BarOutput> output)
    : format_(format), output_(std::move(output)) {}

TextStatusItem::~TextStatusItem() {
  // The listener captures this, and other owners may keep the menu alive longer than the item.
  if (menu_) menu_->setChangeListener(nullptr);
}

void TextStatusItem::setText(std::string text) {
  text_ = std::move(text);
  changed();
}

void TextStatusItem::setMenu(std::shared_ptr<Menu> menu) {
  if (menu_) menu_->setChangeListener(nullptr);
  menu_ = std::move(menu);
  if (menu_) menu_->setChangeListener([this] { changed(); });
  changed();
}

void TextStatusItem::changed() {
  if (pendingLine_ == nullptr)
    pendingLine_ = attachSource(g_idle_source_new(), context_.get(), &TextStatusItem::onIdle, this);
}

gboolean TextStatusItem::onIdle(gpointer self) {
  auto& item = *static_cast<TextStatusItem*>(self);
  // Cleared before writing, since changed() schedules nothing while a source is held here.
  item.pendingLine_.reset();
  item.writeChangedLine();
  return G_SOURCE_REMOVE;
}

void TextStatusItem::flush() {
  if (pendingLine_ == nullptr) return;
  pendingLine_.reset();
  writeChangedLine();
}

void TextStatusItem::writeChangedLine() {
  std::string line = barLine(format_, barContent(text_, menu_.get()));
  // lastLine_ holds no value before the first write, so even an empty first line is written.
  if (line == lastLine_) return;
  output_->writeLine(line);
  lastLine_ = std::move(line);
}

}  // namespace quillbar::platform::linux_desktop
