#pragma once

#include <gio/gio.h>

#include <memory>
#include <vector>

#include "platform/linux/panel/deferred_status_notifier_item.h"
#include "platform/linux/panel/glib_pointers.h"
#include "platform/linux/panel/status_notifier_item.h"
#include "platform/status_bar.h"

namespace quillbar::platform::linux_desktop {

// The desktop panel reached over the session bus. Its items are on the bus
// first and in the panel later, so that whoever asks the process for its
// item before it is in the panel finds it.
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
  // Every item on the bus, and still held, enters the panel, and later ones
  // as soon as they are on the bus.
  void enterPanel();

 private:
  // Null while the handshake is under way.
  ObjectPointer<GDBusConnection> sessionBus_;
  bool inPanel_ = false;
  // Made before connect().
  std::vector<std::weak_ptr<DeferredStatusNotifierItem>> deferredItems_;
  // Made on the bus before enterPanel().
  std::vector<std::weak_ptr<StatusNotifierItem>> itemsOutsidePanel_;
};

}  // namespace quillbar::platform::linux_desktop
