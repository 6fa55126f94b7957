#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

// The handshake that puts an item into the panel:
//   1. own the item's well-known name;
//   2. once it is ours, watch the watcher's name;
//   3. every time the watcher appears, call RegisterStatusNotifierItem with
//      our name: a restarted panel starts with an empty list.
// A bus without a watcher is fine; step 3 waits for one. Failures are logged.
class WatcherRegistration {
 public:
  WatcherRegistration(GDBusConnection* connection, std::string itemBusName);
  ~WatcherRegistration();
  WatcherRegistration(const WatcherRegistration&) = delete;
  WatcherRegistration& operator=(const WatcherRegistration&) = delete;

 private:
  static void onNameAcquired(GDBusConnection* connection, const gchar* name, gpointer registration);
  static void onNameLost(GDBusConnection* connection, const gchar* name, gpointer registration);
  static void onWatcherAppeared(GDBusConnection* connection, const gchar* name, const gchar* owner,
                                gpointer registration);
  static void onRegisterReply(GObject* connection, GAsyncResult* result, gpointer unused);

  void stopWatchingWatcher();

  ObjectPointer<GDBusConnection> connection_;
  std::string itemBusName_;
  ObjectPointer<GCancellable> cancellable_;
  guint watcherWatchId_ = 0;
  bool nameAcquired_ = false;
  guint ownerId_;
};

}  // namespace quillbar::platform::linux_desktop
