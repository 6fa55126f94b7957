#pragma once

#include <gio/gio.h>

#include <memory>
#include <vector>

#include "platform/linux/panel/deferred_status_notifier_item.h"
#include "platform/linux/panel/glib_pointers.h"
#include "platform/status_bar.h"

namespace quillbar::platform::linux_desktop {

// The desktop panel reached over the session bus.
class DbusStatusBar final : public StatusBar {
 public:
  // Items made before connect() wait for it, keeping what they are given.
  DbusStatusBar() = default;

  // A StatusNotifierItem, on the bus or waiting for it.
  std::shared_ptr<StatusItem> addStatusItem() override;

  // The bus is up: every item made so far, and still held, goes on it, and
  // later ones at once. Takes its own reference; items are served on the
  // calling thread's main loop.
  void connect(GDBusConnection* sessionBus);

 private:
  // Null while the handshake is under way.
  ObjectPointer<GDBusConnection> sessionBus_;
  std::vector<std::weak_ptr<DeferredStatusNotifierItem>> waitingItems_;
};

}  // namespace quillbar::platform::linux_desktop
