/*
 * Stands in for the panel's watcher on the test bus and records what reaches it. The constructor
 * puts the filter, the exported object and the bus name in place in that order, so a program that
 * sees the name appear can call at once and be counted. Registrations arrive through onMethodCall
 * on the main context, while property reads are counted by the filter on GDBus's thread. emit
 * sends signals from the same object path.
 */
#include "e2e/support/hostile_watcher.h"

#include <stdexcept>

#include "platform/linux/panel/dbus_names.h"

namespace quillbar::testing {
namespace {

namespace watcher = platform::linux_desktop::dbus_names::status_notifier_watcher;
namespace bus = platform::linux_desktop::dbus_names::freedesktop;
using platform::linux_desktop::adoptVariant;
using platform::linux_desktop::ObjectPointer;

// GDBus checks incoming arguments against this description, so onMethodCall can unpack one string
// without testing the type.
constexpr char kWatcherXml[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
    "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "</interface></node>";

// Takes over the error: its text is copied into the message before the error is freed.
[[noreturn]] void throwError(const std::string& what, GError* error) {
  std::string message = what + ": " + error->message;
  g_error_free(error);
  throw std::runtime_error(message);
}

}  // namespace

HostileWatcher::HostileWatcher(const std::string& busAddress) {
  constexpr auto kFlags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GError* error = nullptr;
  connection_.reset(g_dbus_connection_new_for_address_sync(busAddress.c_str(), kFlags, nullptr, nullptr, &error));
  if (!connection_) throwError("cannot connect to the test bus", error);
  filter_ = g_dbus_connection_add_filter(connection_.get(), countPropertyReads, this, nullptr);
  node_ = g_dbus_node_info_new_for_xml(kWatcherXml, &error);
  if (node_ == nullptr) throwError("cannot read the watcher's description", error);
  static const GDBusInterfaceVTable kVtable{onMethodCall, nullptr, nullptr, {}};
  registration_ = g_dbus_connection_register_object(connection_.get(), watcher::kObjectPath, node_->interfaces[0],
                                                    &kVtable, this, nullptr, &error);
  if (registration_ == 0) throwError("cannot export the watcher", error);
  // With DO_NOT_QUEUE a name that is taken gives the answer 3 instead of a place in the queue, and
  // anything but 1 ends in the exception below.
  GVariant* owned = g_dbus_connection_call_sync(connection_.get(), bus::kBusName, bus::kObjectPath, bus::kInterface,
                                                bus::kMethodRequestName,
                                                g_variant_new("(su)", watcher::kBusName, 4u /* DO_NOT_QUEUE */),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (owned == nullptr) throwError("cannot own the watcher's name", error);
  guint32 answer = 0;
  g_variant_get(owned, "(u)", &answer);
  g_variant_unref(owned);
  if (answer != 1 /* PRIMARY_OWNER */) throw std::runtime_error("the watcher's name has another owner");
}

HostileWatcher::~HostileWatcher() {
  // Closed first, so that the filter, which runs on GDBus's thread, has
  // nothing more to see by the time this object is gone.
  g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  g_dbus_connection_remove_filter(connection_.get(), filter_);
  g_dbus_connection_unregister_object(connection_.get(), registration_);
  g_dbus_node_info_unref(node_);
}

void HostileWatcher::emit(const char* interfaceName, const char* signalName, GVariant* parameters, int count) {
  // A floating variant would be consumed by the first emission; holding a reference lets the same
  // arguments go out count times.
  auto arguments = adoptVariant(parameters);
  for (int sent = 0; sent < count; ++sent) {
    // The null destination makes it a broadcast, which reaches the connections whose match rules
    // fit.
    g_dbus_connection_emit_signal(connection_.get(), nullptr, watcher::kObjectPath, interfaceName, signalName,
                                  arguments.get(), nullptr);
  }
  g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
}

// Sees messages in both directions, hence the test of incoming. Returning the message passes it on
// to normal handling; returning null would drop it.
GDBusMessage* HostileWatcher::countPropertyReads(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                                 gpointer watcher) {
  if (incoming && g_strcmp0(g_dbus_message_get_interface(message), bus::kPropertiesInterface) == 0 &&
      g_strcmp0(g_dbus_message_get_member(message), bus::kMethodGet) == 0) {
    ++static_cast<HostileWatcher*>(watcher)->propertyReads_;
  }
  return message;
}

// Runs from the main context in which the object was registered, so registrations_ grows while
// that loop runs. The argument is joined to the sender as it came: ":1.7" with
// "/StatusNotifierItem" is kept as ":1.7/StatusNotifierItem".
void HostileWatcher::onMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  const gchar* path = nullptr;
  g_variant_get(parameters, "(&s)", &path);
  static_cast<HostileWatcher*>(self)->registrations_.push_back(std::string(sender) + path);
  // A null value sends an empty reply, which the caller waits for, and gives up the invocation.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace quillbar::testing
