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
  // For a session bus whose handshake is under way: items wait for
  // connect(), keeping what they are given until then.
  DbusStatusBar() = default;
  // sessionBus: a connected session bus. Takes its own reference; items are
  // served on the calling thread's main loop.
  explicit DbusStatusBar(GDBusConnection* sessionBus);

  // A StatusNotifierItem, on the bus or waiting for it.
  std::shared_ptr<StatusItem> addStatusItem() override;

  // The bus is up: every item made so far, and still held, goes on it.
  void connect(GDBusConnection* sessionBus);

 private:
  // Null while the handshake is under way.
  ObjectPointer<GDBusConnection> sessionBus_;
  std::vector<std::weak_ptr<DeferredStatusNotifierItem>> waitingItems_;
};

}  // namespace quillbar::platform::linux_desktop
