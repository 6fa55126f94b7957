#include "platform/linux/panel/dbus_status_bar.h"

#include <utility>

#include "platform/linux/panel/icon_theme_path.h"
#include "platform/linux/panel/status_notifier_item.h"
#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {

DbusStatusBar::DbusStatusBar(GDBusConnection* sessionBus, std::string unreachableReason)
    : awaitingConnection_(false),
      sessionBus_(sessionBus == nullptr ? nullptr : G_DBUS_CONNECTION(g_object_ref(sessionBus))),
      unreachableReason_(std::move(unreachableReason)) {}

std::shared_ptr<StatusItem> DbusStatusBar::addStatusItem() {
  if (sessionBus_) return std::make_shared<StatusNotifierItem>(sessionBus_.get(), runningIconThemePath());
  if (awaitingConnection_) {
    auto item = std::make_shared<DeferredStatusNotifierItem>(runningIconThemePath());
    waitingItems_.push_back(item);
    return item;
  }
  reportProblem("no panel can show the price: cannot connect to the session bus: " + unreachableReason_);
  return nullptr;
}

void DbusStatusBar::connect(GDBusConnection* sessionBus) {
  awaitingConnection_ = false;
  sessionBus_.reset(G_DBUS_CONNECTION(g_object_ref(sessionBus)));
  for (const auto& waiting : std::exchange(waitingItems_, {})) {
    if (auto item = waiting.lock()) item->attach(sessionBus);
  }
}

}  // namespace quillbar::platform::linux_desktop
