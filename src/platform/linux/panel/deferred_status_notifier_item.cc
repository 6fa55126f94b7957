#include "platform/linux/panel/deferred_status_notifier_item.h"

#include <utility>

namespace quillbar::platform::linux_desktop {

DeferredStatusNotifierItem::DeferredStatusNotifierItem(std::string iconThemePath)
    : iconThemePath_(std::move(iconThemePath)) {}

std::optional<std::string> DeferredStatusNotifierItem::text() const { return item_ ? item_->text() : text_; }

void DeferredStatusNotifierItem::setText(std::string text) {
  if (item_) {
    item_->setText(std::move(text));
  } else {
    text_ = std::move(text);
  }
}

void DeferredStatusNotifierItem::setMenu(std::shared_ptr<Menu> menu) {
  if (item_) {
    item_->setMenu(std::move(menu));
  } else {
    // The menu set before is let go now, as the item on the bus would.
    menu_ = std::move(menu);
  }
}

void DeferredStatusNotifierItem::attach(GDBusConnection* connection) {
  if (item_) return;
  item_ = std::make_unique<StatusNotifierItem>(connection, std::move(iconThemePath_));
  // In the order a new item is given them: its text, then its menu.
  if (text_) item_->setText(*std::exchange(text_, std::nullopt));
  if (menu_) item_->setMenu(std::exchange(menu_, nullptr));
}

void DeferredStatusNotifierItem::enterPanel() {
  if (item_) item_->enterPanel();
}

}  // namespace quillbar::platform::linux_desktop
