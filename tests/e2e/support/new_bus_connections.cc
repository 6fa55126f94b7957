/*
 * Records the unique name of each connection that joins the bus after construction. The bus
 * announces it with NameOwnerChanged, and onNameOwnerChanged appends it to names_ while the main
 * loop runs. The destructor unsubscribes before it releases the connection, as the callback holds
 * a plain pointer to this object.
 */
#include "e2e/support/new_bus_connections.h"

namespace quillbar::testing {

NewBusConnections::NewBusConnections(GDBusConnection* connection)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      subscription_(g_dbus_connection_signal_subscribe(connection, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                       "NameOwnerChanged", "/org/freedesktop/DBus", nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, onNameOwnerChanged, this, nullptr)) {
  // The subscription is in place once the bus has its match rule.
  GVariant* reply =
      g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  // The round trip is what matters, not the id: the bus handles one connection's messages in
  // order, so the match rule was dealt with before this reply.
  if (reply != nullptr) g_variant_unref(reply);
}

NewBusConnections::~NewBusConnections() {
  g_dbus_connection_signal_unsubscribe(connection_, subscription_);
  g_object_unref(connection_);
}

void NewBusConnections::onNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                           GVariant* parameters, gpointer self) {
  const gchar* name = nullptr;
  const gchar* newOwner = nullptr;
  // The strings are borrowed from parameters, and names_ keeps its own copy. An owner change of
  // ":1.7" from "" to ":1.7" is recorded; the one back to "" when it leaves is not.
  g_variant_get(parameters, "(&s&s&s)", &name, nullptr, &newOwner);
  // A unique name gets its owner once, when its connection joins.
  if (name[0] == ':' && *newOwner != '\0') static_cast<NewBusConnections*>(self)->names_.emplace_back(name);
}

}  // namespace quillbar::testing
