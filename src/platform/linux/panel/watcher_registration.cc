#include "platform/linux/panel/watcher_registration.h"

#include <utility>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace watcher = dbus_names::status_notifier_watcher;

}  // namespace

WatcherRegistration::WatcherRegistration(GDBusConnection* connection, std::string itemBusName)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      itemBusName_(std::move(itemBusName)),
      cancellable_(g_cancellable_new()),
      // Step 1.
      ownerId_(g_bus_own_name_on_connection(connection, itemBusName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                            onNameAcquired, onNameLost, this, nullptr)) {}

WatcherRegistration::~WatcherRegistration() {
  g_cancellable_cancel(cancellable_.get());
  stopWatchingWatcher();
  g_bus_unown_name(ownerId_);
}

void WatcherRegistration::onNameAcquired(GDBusConnection* connection, const gchar*, gpointer registration) {
  auto* self = static_cast<WatcherRegistration*>(registration);
  self->nameAcquired_ = true;
  if (self->watcherWatchId_ != 0) return;
  // Step 2. GLib reports "appeared" at once when a watcher is already there.
  self->watcherWatchId_ = g_bus_watch_name_on_connection(connection, watcher::kBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                         onWatcherAppeared, nullptr, self, nullptr);
}

void WatcherRegistration::onNameLost(GDBusConnection* connection, const gchar* name, gpointer registration) {
  auto* self = static_cast<WatcherRegistration*>(registration);
  // Nobody can take a name granted without replacement: losing one means
  // the bus went away, which whoever owns the connection reports, once.
  const bool busGone = self->nameAcquired_ || (connection != nullptr && g_dbus_connection_is_closed(connection));
  if (!busGone) reportProblem(std::string("the bus name ") + name + " is not ours; the panel cannot show the price");
  // A watcher would be told a name that leads elsewhere.
  self->stopWatchingWatcher();
}

void WatcherRegistration::onWatcherAppeared(GDBusConnection* connection, const gchar*, const gchar*,
                                            gpointer registration) {
  auto* self = static_cast<WatcherRegistration*>(registration);
  // Step 3. A bus name, not a path: watchers then look at /StatusNotifierItem.
  g_dbus_connection_call(connection, watcher::kBusName, watcher::kObjectPath, watcher::kInterface,
                         watcher::kMethodRegisterItem, g_variant_new("(s)", self->itemBusName_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, self->cancellable_.get(), onRegisterReply, nullptr);
}

void WatcherRegistration::onRegisterReply(GObject* connection, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return;
  }
  // A cancelled call belongs to a registration that is gone; nothing to say.
  if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    reportProblem(std::string("the panel did not take the status item: ") + error->message);
  }
  g_error_free(error);
}

void WatcherRegistration::stopWatchingWatcher() {
  if (watcherWatchId_ == 0) return;
  g_bus_unwatch_name(watcherWatchId_);
  watcherWatchId_ = 0;
}

}  // namespace quillbar::platform::linux_desktop
