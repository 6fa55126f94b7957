/*
 * Makes panel items before or after the session bus is up, holding early ones weakly until
 * connect() attaches them.
 */
#include "platform/linux/panel/dbus_status_bar.h"

#include <utility>

#include "platform/linux/panel/icon_theme_path.h"
#include "platform/linux/panel/status_notifier_item.h"

namespace quillbar::platform::linux_desktop {

std::shared_ptr<StatusItem> DbusStatusBar::addStatusItem() {
  if (sessionBus_) return std::make_shared<StatusNotifierItem>(sessionBus_.get(), runningIconThemePath());
  auto item = std::make_shared<DeferredStatusNotifierItem>(runningIconThemePath());
  waitingItems_.push_back(item);
  return item;
}

void DbusStatusBar::connect(GDBusConnection* sessionBus) {
  sessionBus_.reset(G_DBUS_CONNECTION(g_object_ref(sessionBus)));
  // The list is emptied first, so no item is attached twice; one already let go fails to lock and
  // is skipped.
  for (const auto& waiting : std::exchange(waitingItems_, {})) {
    if (auto item = waiting.lock()) item->attach(sessionBus);
  }
}

}  // namespace quillbar::platform::linux_desktop
