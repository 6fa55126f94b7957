#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/owned_glib_source.h"
#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

// How often an item is registered again with a watcher that dropped or
// refused it: after firstDelay, then each time twice as long, at most limit
// times for one watcher. A registration that held for heldLongEnough earns
// the whole allowance back.
struct ReregistrationSchedule {
  std::chrono::milliseconds firstDelay{1000};
  int limit = 5;
  std::chrono::milliseconds heldLongEnough{std::chrono::minutes(10)};
};

// The handshake that puts an item into the panel:
//   1. watch the watcher's name; GLib reports it at once, there or not;
//   2. every time a watcher appears, call RegisterStatusNotifierItem with
//      the item's object path (a restarted panel starts with an empty list),
//      and listen to that watcher for the item leaving its list;
//   3. when the watcher refuses the item, says it unregistered it, or lists
//      the items without it, register again on the schedule above.
// By object path, not by a bus name: watchers then take the caller's own
// connection, and GNOME's AppIndicator extension sets up no second watch of
// a name whose late first reply can wipe its cache of the item.
// A bus without a watcher is fine; step 2 waits for one, after one line on
// standard error. Other failures are said once on standard error.
// onRegistered runs each time a watcher has taken the item.
class WatcherRegistration {
 public:
  WatcherRegistration(GDBusConnection* connection, std::string itemObjectPath, ReregistrationSchedule schedule = {},
                      std::function<void()> onRegistered = {});
  ~WatcherRegistration();
  WatcherRegistration(const WatcherRegistration&) = delete;
  WatcherRegistration& operator=(const WatcherRegistration&) = delete;

 private:
  static void onWatcherAppeared(GDBusConnection* connection, const gchar* name, const gchar* owner,
                                gpointer registration);
  static void onWatcherVanished(GDBusConnection* connection, const gchar* name, gpointer registration);
  static void onRegisterReply(GObject* connection, GAsyncResult* result, gpointer registration);
  static void onItemUnregistered(GDBusConnection* connection, const gchar* sender, const gchar* path,
                                 const gchar* interfaceName, const gchar* signal, GVariant* parameters,
                                 gpointer registration);
  static void onWatcherPropertiesChanged(GDBusConnection* connection, const gchar* sender, const gchar* path,
                                         const gchar* interfaceName, const gchar* signal, GVariant* parameters,
                                         gpointer registration);
  static void onRegisteredItemsReply(GObject* connection, GAsyncResult* result, gpointer registration);
  static gboolean onReregistrationDue(gpointer registration);

  void followWatcher(const char* owner);
  void forgetWatcher();
  void registerItem();
  void readRegisteredItems();
  void checkListed(GVariant* entries);
  void reregisterLater();

  ObjectPointer<GDBusConnection> connection_;
  MainContextPointer context_ = threadDefaultContext();
  std::string itemObjectPath_;
  std::string uniqueName_;
  ReregistrationSchedule schedule_;
  std::function<void()> onRegistered_;
  guint watcherWatchId_ = 0;
  bool watcherEverSeen_ = false;
  bool toldWaiting_ = false;

  // For the watcher now on the bus.
  std::string watcherOwner_;
  ObjectPointer<GCancellable> cancellable_;
  std::vector<guint> subscriptions_;
  bool registering_ = false;
  bool readingList_ = false;
  bool listReadAgain_ = false;
  std::int64_t registeredAt_ = 0;  // g_get_monotonic_time() of the last success
  int reregistrations_ = 0;
  OwnedGlibSource reregistrationSource_;
  bool toldRefused_ = false;
  bool toldGivingUp_ = false;
};

}  // namespace quillbar::platform::linux_desktop
