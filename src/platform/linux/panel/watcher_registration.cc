/*
 * Keeps one item registered with whichever status notifier watcher currently owns the watcher's
 * bus name. The name watch drives everything: an appearing owner starts a fresh round of
 * subscriptions and a registration call, and a vanishing one drops that round's state. After that,
 * a refused call, an unregistered signal or a registered list without the item all lead to one
 * delayed retry, whose wait doubles up to a limit. Callbacks carry a raw pointer to the
 * registration, so pending calls are cancelled and subscriptions removed before it goes, and reply
 * handlers check for cancellation before they touch it.
 */
#include "platform/linux/panel/watcher_registration.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/dbus_values.h"
#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace watcher = dbus_names::status_notifier_watcher;
namespace freedesktop = dbus_names::freedesktop;

constexpr char kWaitingForPanel[] =
    "waiting for a panel that shows status items (GNOME Shell, for one, needs its AppIndicator extension)";

bool isCancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// Whether an "as" holds name, read in place: the list comes from another
// program and may be long.
bool listHolds(GVariant* names, const char* name) {
  GVariantIter iter;
  g_variant_iter_init(&iter, names);
  const gchar* listed = nullptr;
  while (g_variant_iter_next(&iter, "&s", &listed)) {
    if (std::string_view(listed) == name) return true;
  }
  return false;
}

}  // namespace

WatcherRegistration::WatcherRegistration(GDBusConnection* connection, std::string itemObjectPath,
                                         ReregistrationSchedule schedule, std::function<void()> onRegistered)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      itemObjectPath_(std::move(itemObjectPath)),
      // Null only on a connection that is not to a message bus.
      uniqueName_(g_dbus_connection_get_unique_name(connection) != nullptr
                      ? g_dbus_connection_get_unique_name(connection)
                      : ""),
      schedule_(schedule),
      onRegistered_(std::move(onRegistered)),
      // Step 1.
      watcherWatchId_(g_bus_watch_name_on_connection(connection, watcher::kBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                     onWatcherAppeared, onWatcherVanished, this, nullptr)) {}

WatcherRegistration::~WatcherRegistration() {
  // The watch goes first so that no new owner can start a round; forgetWatcher then cancels the
  // calls and removes the subscriptions that still point at this object.
  g_bus_unwatch_name(watcherWatchId_);
  forgetWatcher();
}

void WatcherRegistration::onWatcherAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer registration) {
  auto* self = static_cast<WatcherRegistration*>(registration);
  self->watcherEverSeen_ = true;
  self->followWatcher(owner);
}

void WatcherRegistration::onWatcherVanished(GDBusConnection* connection, const gchar*, gpointer registration) {
  auto* self = static_cast<WatcherRegistration*>(registration);
  self->forgetWatcher();
  // A closed bus is the bus going away, which whoever owns it reports.
  const bool busOpen = connection != nullptr && !g_dbus_connection_is_closed(connection);
  // GLib also reports the name as vanished when it has no owner at the start, which is the case
  // worth telling. Once a watcher has been seen, its going is taken as a restart and stays quiet.
  if (self->watcherEverSeen_ || self->toldWaiting_ || !busOpen) return;
  self->toldWaiting_ = true;
  reportProblem(kWaitingForPanel);
}

void WatcherRegistration::followWatcher(const char* owner) {
  forgetWatcher();
  // Calls go to this owner's unique name, not to the well-known one, so a reply always comes from
  // the watcher whose round this is.
  watcherOwner_ = owner;
  cancellable_.reset(g_cancellable_new());
  // Only this watcher's own signals: another client could send lookalikes.
  subscriptions_.push_back(g_dbus_connection_signal_subscribe(
      connection_.get(), owner, watcher::kInterface, watcher::kSignalItemUnregistered, watcher::kObjectPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onItemUnregistered, this, nullptr));
  // Both subscriptions are made before the item registers, so a drop right after the registration
  // is not missed. The watcher's interface as first argument filters out property changes of its
  // other interfaces.
  subscriptions_.push_back(g_dbus_connection_signal_subscribe(
      connection_.get(), owner, freedesktop::kPropertiesInterface, freedesktop::kSignalPropertiesChanged,
      watcher::kObjectPath, watcher::kInterface, G_DBUS_SIGNAL_FLAGS_NONE, onWatcherPropertiesChanged, this, nullptr));
  // Step 2.
  registerItem();
}

// Ends the round with the current watcher, and is harmless when there is none. Counters and the
// per-watcher "told" flags start over, so the next watcher gets the full retry allowance;
// watcherEverSeen_ and toldWaiting_ outlast it on purpose.
void WatcherRegistration::forgetWatcher() {
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  cancellable_.reset();
  for (guint subscription : subscriptions_) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription);
  subscriptions_.clear();
  reregistrationSource_.reset();
  watcherOwner_.clear();
  registering_ = false;
  readingList_ = false;
  listReadAgain_ = false;
  registeredAt_ = 0;
  reregistrations_ = 0;
  toldRefused_ = false;
  toldGivingUp_ = false;
}

void WatcherRegistration::registerItem() {
  // Until the reply clears this flag, reregisterLater and checkListed do nothing, so there is
  // never a second registration call beside this one.
  registering_ = true;
  g_dbus_connection_call(connection_.get(), watcherOwner_.c_str(), watcher::kObjectPath, watcher::kInterface,
                         watcher::kMethodRegisterItem, g_variant_new("(s)", itemObjectPath_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_.get(), onRegisterReply, this);
}

void WatcherRegistration::onRegisterReply(GObject* connection, GAsyncResult* result, gpointer registration) {
  GError* error = nullptr;
  VariantPointer reply = adoptVariant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error));
  ErrorPointer failure(error);
  // A cancelled call belongs to a watcher, or a registration, that is gone.
  if (failure && isCancelled(failure.get())) return;
  // Only now may the pointer be used: after a cancellation the object may be destroyed, or the
  // flag below may already belong to the next watcher's call.
  auto* self = static_cast<WatcherRegistration*>(registration);
  // Cleared before the failure path below, since reregisterLater returns at once while it is set.
  self->registering_ = false;
  if (reply) {
    self->registeredAt_ = g_get_monotonic_time();
    // Runs after every successful registration, repeated ones included.
    if (self->onRegistered_) self->onRegistered_();
    return;
  }
  // One report per watcher, however many retries it refuses.
  if (!self->toldRefused_) {
    self->toldRefused_ = true;
    reportProblem(std::string("the panel did not take the status item: ") + failure->message);
  }
  self->reregisterLater();
}

void WatcherRegistration::onItemUnregistered(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                             GVariant* parameters, gpointer registration) {
  // Any owner of the watcher's name can send it, with any arguments.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) return;
  auto* self = static_cast<WatcherRegistration*>(registration);
  const gchar* entry = nullptr;
  g_variant_get(parameters, "(&s)", &entry);
  if (isEntryOfItem(entry, self->uniqueName_, self->itemObjectPath_)) self->reregisterLater();
}

void WatcherRegistration::onWatcherPropertiesChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                                     const gchar*, GVariant* parameters, gpointer registration) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
  auto* self = static_cast<WatcherRegistration*>(registration);
  VariantPointer changed = adoptVariant(g_variant_get_child_value(parameters, 1));
  VariantPointer invalidated = adoptVariant(g_variant_get_child_value(parameters, 2));
  VariantPointer entries = adoptVariant(
      g_variant_lookup_value(changed.get(), watcher::kPropertyRegisteredItems, G_VARIANT_TYPE_STRING_ARRAY));
  // The signal may carry the new list itself, which saves a call; when it only marks the list as
  // invalidated, the list has to be fetched.
  if (entries) return self->checkListed(entries.get());
  if (listHolds(invalidated.get(), watcher::kPropertyRegisteredItems)) self->readRegisteredItems();
}

void WatcherRegistration::readRegisteredItems() {
  // A watcher that keeps invalidating the list gets one read at a time,
  // and one more after it for what changed meanwhile.
  if (readingList_) {
    // However many invalidations arrive during a read, they add up to one further read.
    listReadAgain_ = true;
    return;
  }
  readingList_ = true;
  g_dbus_connection_call(
      connection_.get(), watcherOwner_.c_str(), watcher::kObjectPath, freedesktop::kPropertiesInterface,
      freedesktop::kMethodGet, g_variant_new("(ss)", watcher::kInterface, watcher::kPropertyRegisteredItems),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_.get(), onRegisteredItemsReply, this);
}

void WatcherRegistration::onRegisteredItemsReply(GObject* connection, GAsyncResult* result, gpointer registration) {
  GError* error = nullptr;
  VariantPointer reply = adoptVariant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error));
  ErrorPointer failure(error);
  if (failure && isCancelled(failure.get())) return;
  auto* self = static_cast<WatcherRegistration*>(registration);
  // Must be cleared before the repeat read below, which would otherwise only set listReadAgain_
  // again and send nothing.
  self->readingList_ = false;
  // The list changed again since this read: only the next one counts.
  if (std::exchange(self->listReadAgain_, false)) return self->readRegisteredItems();
  // A watcher that cannot list its items tells nothing about this one.
  if (!reply) return;
  VariantPointer entries = adoptVariant(g_variant_get_child_value(reply.get(), 0));
  // Get wraps the value in a variant that can hold any type, so the type is checked before the
  // list is walked.
  VariantPointer list = adoptVariant(g_variant_get_variant(entries.get()));
  if (!g_variant_is_of_type(list.get(), G_VARIANT_TYPE_STRING_ARRAY)) return;
  self->checkListed(list.get());
}

void WatcherRegistration::checkListed(GVariant* entries) {
  // A list sent while the registration is on its way may predate it.
  if (registering_) return;
  GVariantIter iter;
  g_variant_iter_init(&iter, entries);
  const gchar* entry = nullptr;
  while (g_variant_iter_next(&iter, "&s", &entry)) {
    if (isEntryOfItem(entry, uniqueName_, itemObjectPath_)) return;
  }
  reregisterLater();
}

void WatcherRegistration::reregisterLater() {
  // Step 3.
  if (registering_ || reregistrationSource_) return;
  const auto heldFor = std::chrono::microseconds(g_get_monotonic_time() - registeredAt_);
  // An item that stayed registered long enough earns a fresh allowance, so rare drops over a long
  // session do not add up to the limit. A zero registeredAt_ means this watcher has not accepted
  // it yet.
  if (registeredAt_ != 0 && heldFor >= schedule_.heldLongEnough) reregistrations_ = 0;
  if (reregistrations_ >= schedule_.limit) {
    if (!toldGivingUp_) {
      toldGivingUp_ = true;
      reportProblem("the panel did not keep the status item; it is registered again when the panel restarts");
    }
    return;
  }
  // Doubling stops at an hour or so: a long allowance must not overflow.
  const auto delay = schedule_.firstDelay * (1 << std::min(reregistrations_, 12));
  // Counted after the delay is computed, so the first retry waits firstDelay itself. With a limit
  // of 3 the waits are 1, 2 and 4 times firstDelay, and the next loss gives up.
  ++reregistrations_;
  reregistrationSource_ =
      attachSource(g_timeout_source_new(static_cast<guint>(delay.count())), context_.get(), onReregistrationDue, this);
}

gboolean WatcherRegistration::onReregistrationDue(gpointer registration) {
  auto* self = static_cast<WatcherRegistration*>(registration);
  // The timer is dropped before the call, as a leftover one would make reregisterLater ignore a
  // refusal of this attempt.
  self->reregistrationSource_.reset();
  self->registerItem();
  return G_SOURCE_REMOVE;
}

}  // namespace quillbar::platform::linux_desktop
