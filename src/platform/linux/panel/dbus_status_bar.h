#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/linux/panel/glib_pointers.h"
#include "platform/status_bar.h"

namespace quillbar::platform::linux_desktop {

// The desktop panel reached over the session bus.
class DbusStatusBar final : public StatusBar {
 public:
  // sessionBus: the session bus connection, or null when it could not be
  // reached, with unreachableReason saying why (the GError's message). Takes
  // its own reference; items are served on the calling thread's main loop.
  explicit DbusStatusBar(GDBusConnection* sessionBus, std::string unreachableReason = {});

  // A StatusNotifierItem; null, after one line on standard error, without a bus.
  std::shared_ptr<StatusItem> addStatusItem() override;

 private:
  ObjectPointer<GDBusConnection> sessionBus_;
  std::string unreachableReason_;
};

}  // namespace quillbar::platform::linux_desktop
