#include "e2e/support/hostile_watcher.h"

#include <stdexcept>

#include "platform/linux/panel/dbus_names.h"

namespace quillbar::testing {
namespace {

namespace watcher = platform::linux_desktop::dbus_names::status_notifier_watcher;
namespace bus = platform::linux_desktop::dbus_names::freedesktop;
using platform::linux_desktop::adoptVariant;
using platform::linux_desktop::ObjectPointer;

constexpr char kWatcherXml[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
    "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "</interface></node>";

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
  node_ = g_dbus_node_info_new_for_xml(kWatcherXml, &error);
  if (node_ == nullptr) throwError("cannot read the watcher's description", error);
  static const GDBusInterfaceVTable kVtable{onMethodCall, nullptr, nullptr, {}};
  registration_ = g_dbus_connection_register_object(connection_.get(), watcher::kObjectPath, node_->interfaces[0],
                                                    &kVtable, this, nullptr, &error);
  if (registration_ == 0) throwError("cannot export the watcher", error);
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
  g_dbus_connection_unregister_object(connection_.get(), registration_);
  g_dbus_node_info_unref(node_);
}

void HostileWatcher::emit(const char* interfaceName, const char* signalName, GVariant* parameters) {
  auto arguments = adoptVariant(parameters);
  g_dbus_connection_emit_signal(connection_.get(), nullptr, watcher::kObjectPath, interfaceName, signalName,
                                arguments.get(), nullptr);
  g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
}

void HostileWatcher::onMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  const gchar* path = nullptr;
  g_variant_get(parameters, "(&s)", &path);
  static_cast<HostileWatcher*>(self)->registrations_.push_back(std::string(sender) + path);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace quillbar::testing
