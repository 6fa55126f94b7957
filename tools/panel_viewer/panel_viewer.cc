// A stand-in panel for machines without a desktop: it serves as the
// StatusNotifierWatcher on the session bus and prints an item's label and
// menu rows each time they change, as a panel would draw them.

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/panel/dbus_names.h"

namespace {

namespace names = quillbar::platform::linux_desktop::dbus_names;

// GDBus checks incoming calls and property reads against this description before they reach the
// handlers, so onWatcherCall can unpack a single string without checking the type itself.
constexpr char kWatcherIntrospection[] = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>)";

// What was last printed for one item, kept so that a repeated notification with the same content
// prints nothing.
struct ShownItem {
  std::string busName;
  std::string itemPath;
  std::string menuPath;
  std::string label;
  std::vector<std::string> rows;
};

// Passed as user data to the D-Bus callbacks, so it has to outlive the main loop; main keeps it on
// its stack.
struct Viewer {
  GDBusConnection* bus = nullptr;
  GMainLoop* loop = nullptr;
  ShownItem item;
  // Bus name and object path joined without a separator, such as ":1.42" and "/Item" giving
  // ":1.42/Item".
  std::vector<std::string> registered;
};

// dbusmenu marks mnemonics with "_" and escapes a real one as "__".
std::string drawnLabel(const char* label) {
  std::string drawn;
  for (const char* character = label; *character != '\0'; ++character) {
    // The increment inside the condition skips the marker and leaves the next character to be
    // appended: "_Quit" gives "Quit" and "a__b" gives "a_b". A lone "_" at the end is dropped, and
    // the break keeps the loop from stepping past the terminator.
    if (*character == '_' && *++character == '\0') break;
    drawn += *character;
  }
  return drawn;
}

void printLabel(Viewer& viewer, std::string label) {
  // The stored label starts out empty, so an item whose first label is empty prints no line.
  if (label == viewer.item.label) return;
  viewer.item.label = std::move(label);
  std::printf("label: %s\n", viewer.item.label.c_str());
  // Piped output is normally block-buffered; flushing lets a reader see each change at once.
  std::fflush(stdout);
}

// Takes one dbusmenu node, (ia{sv}av), and lists its direct children only; rows of nested submenus
// are not visited.
std::vector<std::string> rowsOfLayout(GVariant* layout) {
  std::vector<std::string> rows;
  GVariant* children = g_variant_get_child_value(layout, 2);
  for (gsize index = 0; index < g_variant_n_children(children); ++index) {
    GVariant* boxed = g_variant_get_child_value(children, index);
    // Each child in the "av" array is wrapped in a variant, which has to be opened before its own
    // (ia{sv}av) fields can be reached.
    GVariant* child = g_variant_get_variant(boxed);
    GVariant* properties = g_variant_get_child_value(child, 1);
    const char* type = nullptr;
    const char* label = "";
    // g_variant_lookup leaves its target untouched when the key is absent, so these initial values
    // are the defaults: a visible, ordinary row with an empty label.
    gboolean visible = TRUE;
    g_variant_lookup(properties, "type", "&s", &type);
    g_variant_lookup(properties, "label", "&s", &label);
    g_variant_lookup(properties, "visible", "b", &visible);
    // type and label point into properties, so the row text must be copied here, before the unref
    // below.
    if (visible) rows.push_back(type != nullptr && std::string(type) == "separator" ? "---" : drawnLabel(label));
    g_variant_unref(properties);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  return rows;
}

void printRows(Viewer& viewer, std::vector<std::string> rows) {
  if (rows == viewer.item.rows) return;
  viewer.item.rows = std::move(rows);
  std::printf("menu:\n");
  for (const std::string& row : viewer.item.rows) std::printf("  %s\n", row.c_str());
  std::fflush(stdout);
}

void readLayout(Viewer& viewer) {
  GError* error = nullptr;
  // Asks for the children of the root, id 0, at full depth (-1); the empty name list requests all
  // properties. The expected reply type makes a differently shaped answer fail as an error, so the
  // child indexes used on the reply hold.
  GVariant* reply = g_dbus_connection_call_sync(
      viewer.bus, viewer.item.busName.c_str(), viewer.item.menuPath.c_str(), names::dbusmenu::kInterface,
      names::dbusmenu::kMethodGetLayout, g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
      G_VARIANT_TYPE("(u(ia{sv}av))"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  if (reply == nullptr) {
    std::fprintf(stderr, "panel-viewer: cannot read the menu: %s\n", error->message);
    g_error_free(error);
    // The rows already stored stay as they are, so a later successful read is still compared with
    // the last printed menu.
    return;
  }
  GVariant* layout = g_variant_get_child_value(reply, 1);
  printRows(viewer, rowsOfLayout(layout));
  g_variant_unref(layout);
  g_variant_unref(reply);
}

// Returns a reference the caller must unref, or null if the call fails or takes longer than two
// seconds. Errors are not reported, so callers treat null as a property the item does not offer.
GVariant* itemProperty(Viewer& viewer, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      viewer.bus, viewer.item.busName.c_str(), viewer.item.itemPath.c_str(), names::freedesktop::kPropertiesInterface,
      names::freedesktop::kMethodGet, g_variant_new("(ss)", names::status_notifier_item::kInterface, name),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

void readLabel(Viewer& viewer) {
  if (GVariant* label = itemProperty(viewer, names::status_notifier_item::kPropertyLabel)) {
    printLabel(viewer, g_variant_get_string(label, nullptr));
    g_variant_unref(label);
  }
}

void onItemSignal(GDBusConnection*, const char*, const char*, const char*, const char* signal, GVariant* parameters,
                  gpointer data) {
  auto& viewer = *static_cast<Viewer*>(data);
  if (std::string(signal) == names::status_notifier_item::kSignalNewLabel) {
    const char* label = nullptr;
    g_variant_get(parameters, "(&s&s)", &label, nullptr);
    printLabel(viewer, label);
  } else {
    // The menu subscription names no signal, so whatever the menu interface emits leads here. The
    // whole layout is read again rather than patched, and printRows drops the result if nothing
    // visible changed.
    readLayout(viewer);
  }
}

void showItem(Viewer& viewer, std::string busName, std::string itemPath) {
  // Starts with an empty label and no rows, and with the usual menu path in case the item has no
  // Menu property.
  viewer.item = ShownItem{std::move(busName), std::move(itemPath), names::dbusmenu::kObjectPath, {}, {}};
  if (GVariant* menu = itemProperty(viewer, names::status_notifier_item::kPropertyMenu)) {
    viewer.item.menuPath = g_variant_get_string(menu, nullptr);
    g_variant_unref(menu);
  }
  // Borrowed from viewer.item, so the item must not be replaced while this pointer is in use.
  const char* sender = viewer.item.busName.c_str();
  g_dbus_connection_signal_subscribe(viewer.bus, sender, names::status_notifier_item::kInterface,
                                     names::status_notifier_item::kSignalNewLabel, viewer.item.itemPath.c_str(),
                                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onItemSignal, &viewer, nullptr);
  // The path filter needs the final menuPath, which is why the Menu property is read before
  // subscribing.
  g_dbus_connection_signal_subscribe(viewer.bus, sender, names::dbusmenu::kInterface, nullptr,
                                     viewer.item.menuPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onItemSignal,
                                     &viewer, nullptr);
  // Reading after subscribing means a change made during these calls still arrives as a signal
  // once the main loop runs again.
  readLabel(viewer);
  readLayout(viewer);
}

void onWatcherCall(GDBusConnection*, const char* sender, const char*, const char*, const char* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& viewer = *static_cast<Viewer*>(data);
  const char* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  if (std::string(method) == names::status_notifier_watcher::kMethodRegisterItem) {
    // As panels do: a path means an object on the caller's own connection.
    bool isPath = service[0] == '/';
    // With sender ":1.42", the service "/Item" gives ":1.42" and "/Item"; the service
    // "org.example.Item" is kept as the bus name and gets the standard item path.
    std::string busName = isPath ? sender : service;
    std::string path = isPath ? service : names::status_notifier_item::kObjectPath;
    viewer.registered.push_back(busName + path);
    // Reply before showItem, which makes blocking calls back to the item. An item still waiting
    // for this reply could not answer them, and each would run into its timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    showItem(viewer, busName, path);
    return;
  }
  // Host registration is only acknowledged; nothing about the host is stored.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* onWatcherProperty(GDBusConnection*, const char*, const char*, const char*, const char* property, GError**,
                            gpointer data) {
  auto& viewer = *static_cast<Viewer*>(data);
  std::string name = property;
  if (name == names::status_notifier_watcher::kPropertyRegisteredItems) {
    std::vector<const char*> items;
    for (const std::string& item : viewer.registered) items.push_back(item.c_str());
    // The explicit length is needed because the array has no null terminator; with no items it is
    // zero and gives an empty list.
    return g_variant_new_strv(items.data(), static_cast<gssize>(items.size()));
  }
  if (name == names::status_notifier_watcher::kPropertyHostRegistered) return g_variant_new_boolean(TRUE);
  // Only ProtocolVersion is left of the three declared properties.
  return g_variant_new_int32(0);
}

// g_unix_signal_add runs this from the main loop, not in signal context, so calling GLib here is
// allowed.
gboolean quitLoop(gpointer data) {
  g_main_loop_quit(static_cast<GMainLoop*>(data));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  Viewer viewer;
  GError* error = nullptr;
  viewer.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (viewer.bus == nullptr) {
    std::fprintf(stderr, "panel-viewer: no session bus: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherIntrospection, nullptr);
  static const GDBusInterfaceVTable kVtable{onWatcherCall, onWatcherProperty, nullptr, {}};
  // The object is exported before the bus name is requested, so a client that reacts to the name
  // appearing finds the object in place. Its calls are handled once the main loop runs.
  g_dbus_connection_register_object(viewer.bus, names::status_notifier_watcher::kObjectPath, node->interfaces[0],
                                    &kVtable, &viewer, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(
      viewer.bus, names::freedesktop::kBusName, names::freedesktop::kObjectPath, names::freedesktop::kInterface,
      names::freedesktop::kMethodRequestName,
      g_variant_new("(su)", names::status_notifier_watcher::kBusName, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  guint result = 0;
  if (reply != nullptr) g_variant_get(reply, "(u)", &result);
  // 1 means this connection became the primary owner. A failed call leaves result at 0 and ends
  // here too, so reply is non-null below.
  if (result != 1) {
    std::fprintf(stderr, "panel-viewer: another panel already serves this session bus\n");
    return 1;
  }
  g_variant_unref(reply);
  std::printf("panel-viewer: waiting for a status item\n");
  std::fflush(stdout);

  viewer.loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGINT, quitLoop, viewer.loop);
  g_unix_signal_add(SIGTERM, quitLoop, viewer.loop);
  g_main_loop_run(viewer.loop);
  g_main_loop_unref(viewer.loop);
  g_dbus_node_info_unref(node);
  g_object_unref(viewer.bus);
  return 0;
}
