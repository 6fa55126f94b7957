/*
 * Hands out panel items and takes each through two steps, onto the bus and then into the panel,
 * whichever of connect() and enterPanel() comes first. The lists hold weak pointers, so an item
 * its holder has dropped is skipped.
 */
#include "platform/linux/panel/dbus_status_bar.h"

#include <utility>

#include "platform/linux/panel/icon_theme_path.h"

namespace quillbar::platform::linux_desktop {

std::shared_ptr<StatusItem> DbusStatusBar::addStatusItem() {
  if (!sessionBus_) {
    auto item = std::make_shared<DeferredStatusNotifierItem>(runningIconThemePath());
    deferredItems_.push_back(item);
    return item;
  }
  auto item = std::make_shared<StatusNotifierItem>(sessionBus_.get(), runningIconThemePath());
  if (inPanel_) {
    item->enterPanel();
  } else {
    itemsOutsidePanel_.push_back(item);
  }
  return item;
}

void DbusStatusBar::connect(GDBusConnection* sessionBus) {
  sessionBus_.reset(G_DBUS_CONNECTION(g_object_ref(sessionBus)));
  // The list is kept here, because enterPanel() still has to reach these items.
  for (const auto& deferred : deferredItems_) {
    if (auto item = deferred.lock()) item->attach(sessionBus);
  }
  // Makes up for an enterPanel() that came before the bus and could only set inPanel_.
  if (inPanel_) enterPanel();
}

void DbusStatusBar::enterPanel() {
  inPanel_ = true;
  if (!sessionBus_) return;
  for (const auto& deferred : std::exchange(deferredItems_, {})) {
    if (auto item = deferred.lock()) item->enterPanel();
  }
  for (const auto& outside : std::exchange(itemsOutsidePanel_, {})) {
    if (auto item = outside.lock()) item->enterPanel();
  }
}

}  // namespace quillbar::platform::linux_desktop
