// A stand-in panel for machines without a desktop: it serves as the
// StatusNotifierWatcher on the session bus and prints an item's label and
// menu rows each time they change, as a panel would draw them.
//
// The label and the menu live on two objects, read with two calls, and the
// item may change between the two. Each state printed is one the item had:
// the item's messages reach us in the order it sent them, so when no change
// signal came between the two replies, no change happened between the two
// calls; when one did, both are read again.

#include <gio/gio.h>
#include <glib-unix.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/panel/dbus_names.h"

namespace {

namespace names = quillbar::platform::linux_desktop::dbus_names;

// GDBus checks incoming calls against this description, so onWatcherCall and onWatcherProperty see
// just the methods and properties declared here. A property added here needs its own branch in
// onWatcherProperty, whose last line answers whatever is left with an integer.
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

// Bounds both the asynchronous reads and the blocking one in menuPathOf, which holds up the main
// loop for as long as it waits.
constexpr int kCallTimeoutMs = 2000;

struct ItemState {
  std::string label;
  std::vector<std::string> rows;
  // Lets printState recognise a state equal to the last one printed; a field added here joins the
  // comparison by itself.
  bool operator==(const ItemState&) const = default;
};

// How many signals from peers had arrived when each reply came, noted by
// the connection's filter on GDBus's worker thread, in arrival order.
class ArrivalLog {
 public:
  void note(GDBusMessage* message) {
    // The bus daemon's own signals and replies say nothing about an item, and counting them would
    // cause needless second readings.
    if (g_strcmp0(g_dbus_message_get_sender(message), names::freedesktop::kBusName) == 0) return;
    std::lock_guard lock(mutex_);
    switch (g_dbus_message_get_message_type(message)) {
      case G_DBUS_MESSAGE_TYPE_SIGNAL:
        ++signals_;
        break;
      case G_DBUS_MESSAGE_TYPE_METHOD_RETURN:
      case G_DBUS_MESSAGE_TYPE_ERROR:
        // The key is the serial of the call being answered, the same number sendCall returned, so
        // a reading can find its replies here. Error replies are noted as well.
        signalsAtReply_[g_dbus_message_get_reply_serial(message)] = signals_;
        break;
      default:
        break;
    }
  }
  // True when no signal came between the replies to the two calls; forgets
  // every reply up to the later one.
  bool quietBetween(guint32 firstSerial, guint32 secondSerial) {
    std::lock_guard lock(mutex_);
    auto first = signalsAtReply_.find(firstSerial);
    auto second = signalsAtReply_.find(secondSerial);
    // If the label's reply came after 7 signals and the menu's after 7 too, nothing came between
    // them; 7 and 8 mean a signal did. A call with no reply on record, such as one that timed out,
    // counts as not quiet.
    bool quiet = first != signalsAtReply_.end() && second != signalsAtReply_.end() && first->second == second->second;
    // Serials grow as messages are sent, so with calls 12 and 13 this drops the entries up to and
    // including 13, among them replies nobody asks about, such as the one to menuPathOf. Without
    // it the map would grow with each call.
    signalsAtReply_.erase(signalsAtReply_.begin(), signalsAtReply_.upper_bound(std::max(firstSerial, secondSerial)));
    return quiet;
  }

 private:
  // Guards the two fields below: note runs on GDBus's worker thread, quietBetween on the main
  // loop's thread.
  std::mutex mutex_;
  guint64 signals_ = 0;
  std::map<guint32, guint64> signalsAtReply_;
};

// One read of the label and the menu, the two calls sent together.
struct Reading {
  guint32 labelSerial = 0;
  guint32 layoutSerial = 0;
  // Must match the number of calls startReading sends. A failed or timed-out call counts down too,
  // so the reading still ends.
  int repliesDue = 2;
  // Stays empty when its call failed or the reply had the wrong type, which finishReading takes as
  // a reading not to print. The same holds for the rows.
  std::optional<std::string> label;
  std::optional<std::vector<std::string>> rows;
};

struct ShownItem {
  std::string busName;
  std::string itemPath;
  std::string menuPath;
  std::vector<guint> subscriptions;
  // Empty until this item's first state is printed.
  std::optional<ItemState> printed;
};

struct Viewer {
  GDBusConnection* bus = nullptr;
  GMainLoop* loop = nullptr;
  ArrivalLog arrivals;
  ShownItem item;
  // Holds a value exactly while the two calls are in flight; startReading relies on this to keep
  // readings from overlapping.
  std::optional<Reading> reading;
  // Set when a change is heard during a reading, or when the finished reading turns out to
  // straddle one. However many changes come in, they cost one further reading.
  bool readAgain = false;
  std::vector<std::string> registered;
};

// dbusmenu marks mnemonics with "_" and escapes a real one as "__".
std::string drawnLabel(const char* label) {
  std::string drawn;
  for (const char* character = label; *character != '\0'; ++character) {
    // Steps over the underscore and keeps what follows: "_Open" gives "Open", "a__b" gives "a_b".
    // A lone underscore at the end is dropped, and the break keeps the loop from stepping past the
    // terminator.
    if (*character == '_' && *++character == '\0') break;
    drawn += *character;
  }
  return drawn;
}

// Takes a dbusmenu layout node, (ia{sv}av), whose third member holds the children, each boxed in a
// variant. It lists the root's direct children and does not descend into submenus.
std::vector<std::string> rowsOfLayout(GVariant* layout) {
  std::vector<std::string> rows;
  GVariant* children = g_variant_get_child_value(layout, 2);
  for (gsize index = 0; index < g_variant_n_children(children); ++index) {
    GVariant* boxed = g_variant_get_child_value(children, index);
    GVariant* child = g_variant_get_variant(boxed);
    if (g_variant_is_of_type(child, G_VARIANT_TYPE("(ia{sv}av)"))) {
      GVariant* properties = g_variant_get_child_value(child, 1);
      const char* type = nullptr;
      const char* label = "";
      // g_variant_lookup leaves its target untouched when the key is absent or of another type, so
      // these initial values are the defaults: an ordinary row, empty label, visible.
      gboolean visible = TRUE;
      g_variant_lookup(properties, "type", "&s", &type);
      g_variant_lookup(properties, "label", "&s", &label);
      g_variant_lookup(properties, "visible", "b", &visible);
      // The label points into the properties, so the row must be copied out before they are
      // released below.
      if (visible) rows.push_back(g_strcmp0(type, "separator") == 0 ? "---" : drawnLabel(label));
      g_variant_unref(properties);
    }
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  return rows;
}

void printState(Viewer& viewer, ItemState state) {
  // An empty optional equals no state, so an item's first state is printed even when its label and
  // menu are empty.
  if (viewer.item.printed == state) return;
  // Flushed whole at once: a reader is never left waiting with half a
  // state.
  std::string text = "label: " + state.label + "\nmenu:\n";
  for (const std::string& row : state.rows) text += "  " + row + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  viewer.item.printed = std::move(state);
}

// The reply's body when it is of the type wanted; says why not otherwise.
GVariant* replyBody(GDBusConnection* bus, GAsyncResult* result, const char* type, const char* what) {
  GError* error = nullptr;
  GDBusMessage* reply = g_dbus_connection_send_message_with_reply_finish(bus, result, &error);
  GVariant* body = nullptr;
  // A D-Bus error reply arrives as an ordinary message; this call turns it into a GError, so it is
  // reported below like a timeout.
  if (reply != nullptr && !g_dbus_message_to_gerror(reply, &error)) {
    body = g_dbus_message_get_body(reply);
    if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE(type))) {
      std::fprintf(stderr, "panel-viewer: the %s reads as no %s\n", what, type);
      body = nullptr;
    } else {
      // The message owns its body and is released below, so the caller needs a reference of its
      // own.
      g_variant_ref(body);
    }
  }
  if (error != nullptr) {
    std::fprintf(stderr, "panel-viewer: cannot read the %s: %s\n", what, error->message);
    g_error_free(error);
  }
  if (reply != nullptr) g_object_unref(reply);
  return body;
}

void startReading(Viewer& viewer);

void finishReading(Viewer& viewer) {
  Reading reading = std::move(*viewer.reading);
  // Must be cleared before startReading is called below, which would otherwise take this reading
  // as still in flight and merely set the flag again.
  viewer.reading.reset();
  bool quiet = viewer.arrivals.quietBetween(reading.labelSerial, reading.layoutSerial);
  // A reading with a part missing is not printed and does not by itself cause another; the next
  // change signal does.
  if (reading.label && reading.rows) {
    if (quiet) {
      printState(viewer, ItemState{*reading.label, *reading.rows});
    } else {
      viewer.readAgain = true;
    }
  }
  if (viewer.readAgain) startReading(viewer);
}

void onLabelReply(GObject* bus, GAsyncResult* result, gpointer data) {
  auto& viewer = *static_cast<Viewer*>(data);
  if (GVariant* body = replyBody(G_DBUS_CONNECTION(bus), result, "(v)", "label")) {
    GVariant* label = g_variant_get_child_value(body, 0);
    GVariant* text = g_variant_get_variant(label);
    // Properties.Get wraps the value in a variant. One that is not a string leaves the label
    // empty, so nothing is printed for this reading.
    if (g_variant_is_of_type(text, G_VARIANT_TYPE_STRING)) viewer.reading->label = g_variant_get_string(text, nullptr);
    g_variant_unref(text);
    g_variant_unref(label);
    g_variant_unref(body);
  }
  // The replies may be handled in either order; whichever callback brings the count to zero
  // finishes the reading.
  if (--viewer.reading->repliesDue == 0) finishReading(viewer);
}

void onLayoutReply(GObject* bus, GAsyncResult* result, gpointer data) {
  auto& viewer = *static_cast<Viewer*>(data);
  if (GVariant* body = replyBody(G_DBUS_CONNECTION(bus), result, "(u(ia{sv}av))", "menu")) {
    // Member 0 is the layout's revision, which is not used here; member 1 is the root node.
    GVariant* layout = g_variant_get_child_value(body, 1);
    viewer.reading->rows = rowsOfLayout(layout);
    g_variant_unref(layout);
    g_variant_unref(body);
  }
  if (--viewer.reading->repliesDue == 0) finishReading(viewer);
}

// Sends without waiting and returns the call's serial, by which the arrival log knows its reply.
// The callback gets the viewer's address, so the viewer must outlive the call.
guint32 sendCall(Viewer& viewer, const std::string& path, const char* interfaceName, const char* method,
                 GVariant* arguments, GAsyncReadyCallback onReply) {
  GDBusMessage* call = g_dbus_message_new_method_call(viewer.item.busName.c_str(), path.c_str(), interfaceName, method);
  // The message takes over the floating reference of the arguments, so callers pass a fresh
  // g_variant_new result and release nothing.
  g_dbus_message_set_body(call, arguments);
  guint32 serial = 0;
  g_dbus_connection_send_message_with_reply(viewer.bus, call, G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, &serial,
                                            nullptr, onReply, &viewer);
  g_object_unref(call);
  return serial;
}

void startReading(Viewer& viewer) {
  // A change heard during a reading waits for its end, when finishReading starts the next one.
  if (viewer.reading) {
    viewer.readAgain = true;
    return;
  }
  viewer.readAgain = false;
  viewer.reading.emplace();
  // Both calls go out before either reply is handled. The callbacks run from the main loop, after
  // this function has returned, so both serials are stored by the time finishReading compares
  // them.
  viewer.reading->labelSerial = sendCall(
      viewer, viewer.item.itemPath, names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGet,
      g_variant_new("(ss)", names::status_notifier_item::kInterface, names::status_notifier_item::kPropertyLabel),
      onLabelReply);
  viewer.reading->layoutSerial =
      sendCall(viewer, viewer.item.menuPath, names::dbusmenu::kInterface, names::dbusmenu::kMethodGetLayout,
               g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), onLayoutReply);
}

void onItemSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*, gpointer data) {
  startReading(*static_cast<Viewer*>(data));
}

// Asks the item where its menu lives, blocking until the reply. If the call fails or the value is
// not an object path, the usual dbusmenu path is used instead.
std::string menuPathOf(Viewer& viewer) {
  GVariant* reply = g_dbus_connection_call_sync(
      viewer.bus, viewer.item.busName.c_str(), viewer.item.itemPath.c_str(), names::freedesktop::kPropertiesInterface,
      names::freedesktop::kMethodGet,
      g_variant_new("(ss)", names::status_notifier_item::kInterface, names::status_notifier_item::kPropertyMenu),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  std::string path = names::dbusmenu::kObjectPath;
  if (reply == nullptr) return path;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) path = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  g_variant_unref(reply);
  return path;
}

void showItem(Viewer& viewer, std::string busName, std::string itemPath) {
  for (guint subscription : viewer.item.subscriptions) g_dbus_connection_signal_unsubscribe(viewer.bus, subscription);
  // Starting from a fresh item also forgets the last printed state, so the new item's first state
  // is printed even if it equals the old one's.
  viewer.item = ShownItem{std::move(busName), std::move(itemPath), {}, {}, std::nullopt};
  viewer.item.menuPath = menuPathOf(viewer);
  // Subscribed before the first reading is sent, so that no change after
  // it goes unheard.
  const char* sender = viewer.item.busName.c_str();
  // The arrival log depends on these as well: the bus delivers broadcast signals just to
  // connections that asked for them. The menu subscription names no member, so any dbusmenu signal
  // from that object starts a reading.
  viewer.item.subscriptions = {
      g_dbus_connection_signal_subscribe(viewer.bus, sender, names::status_notifier_item::kInterface,
                                         names::status_notifier_item::kSignalNewLabel, viewer.item.itemPath.c_str(),
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onItemSignal, &viewer, nullptr),
      g_dbus_connection_signal_subscribe(viewer.bus, sender, names::dbusmenu::kInterface, nullptr,
                                         viewer.item.menuPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onItemSignal,
                                         &viewer, nullptr)};
  startReading(viewer);
}

void onWatcherCall(GDBusConnection*, const char* sender, const char*, const char*, const char* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& viewer = *static_cast<Viewer*>(data);
  const char* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  // Answered before showItem makes its blocking call back to the item: an item that waits for this
  // reply could not answer that call until it came.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (std::string_view(method) != names::status_notifier_watcher::kMethodRegisterItem) return;
  // As panels do: a path means an object on the caller's own connection.
  bool isPath = service[0] == '/';
  // From caller ":1.42", the service "/my/item" gives that connection and that path, while
  // "org.example.App" gives that bus name and the standard item path.
  std::string busName = isPath ? sender : service;
  std::string path = isPath ? service : names::status_notifier_item::kObjectPath;
  viewer.registered.push_back(busName + path);
  showItem(viewer, busName, path);
}

GVariant* onWatcherProperty(GDBusConnection*, const char*, const char*, const char*, const char* property, GError**,
                            gpointer data) {
  auto& viewer = *static_cast<Viewer*>(data);
  std::string_view name = property;
  if (name == names::status_notifier_watcher::kPropertyRegisteredItems) {
    std::vector<const char*> items;
    for (const std::string& item : viewer.registered) items.push_back(item.c_str());
    // The vector has no terminating null, so its length is passed explicitly.
    return g_variant_new_strv(items.data(), static_cast<gssize>(items.size()));
  }
  if (name == names::status_notifier_watcher::kPropertyHostRegistered) return g_variant_new_boolean(TRUE);
  return g_variant_new_int32(0);
}

// Runs on GDBus's worker thread for messages in both directions, before they are dispatched.
// Returning the message passes it on; returning null would drop it.
GDBusMessage* noteArrival(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer arrivals) {
  if (incoming) static_cast<ArrivalLog*>(arrivals)->note(message);
  return message;
}

// g_unix_signal_add calls this from the main loop rather than in signal context, so ordinary GLib
// calls are allowed here.
gboolean quitLoop(gpointer data) {
  g_main_loop_quit(static_cast<GMainLoop*>(data));
  return G_SOURCE_REMOVE;
}

bool serveAsWatcher(Viewer& viewer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      viewer.bus, names::freedesktop::kBusName, names::freedesktop::kObjectPath, names::freedesktop::kInterface,
      names::freedesktop::kMethodRequestName,
      g_variant_new("(su)", names::status_notifier_watcher::kBusName, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  guint result = 0;
  if (reply != nullptr) {
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
  }
  if (error != nullptr) g_error_free(error);
  // A result of 1 means this connection now owns the name. After a failed call the result is still
  // 0, so that counts as a refusal too.
  return result == 1;
}

}  // namespace

// Usage: quillbar-panel-viewer [--ready-file FILE]
// FILE is made once the viewer serves as the watcher, for scripts to wait on.
int main(int argc, char** argv) {
  const char* readyFile = argc == 3 && std::string_view(argv[1]) == "--ready-file" ? argv[2] : nullptr;
  // Anything but no arguments or exactly the flag with its file ends here with status 2; later
  // failures return 1.
  if (argc != 1 && readyFile == nullptr) {
    std::fprintf(stderr, "usage: %s [--ready-file FILE]\n", argv[0]);
    return 2;
  }
  Viewer viewer;
  GError* error = nullptr;
  viewer.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (viewer.bus == nullptr) {
    std::fprintf(stderr, "panel-viewer: no session bus: %s\n", error->message);
    return 1;
  }
  // Installed before any reading is sent, so the replies to each reading's calls are on record
  // when quietBetween looks for them.
  g_dbus_connection_add_filter(viewer.bus, noteArrival, &viewer.arrivals, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherIntrospection, nullptr);
  static const GDBusInterfaceVTable kVtable{onWatcherCall, onWatcherProperty, nullptr, {}};
  // Registered before the name is requested, so the object is already there for an item that calls
  // as soon as the name appears. Calls that come before the loop runs wait for it.
  g_dbus_connection_register_object(viewer.bus, names::status_notifier_watcher::kObjectPath, node->interfaces[0],
                                    &kVtable, &viewer, nullptr, nullptr);
  if (!serveAsWatcher(viewer)) {
    std::fprintf(stderr, "panel-viewer: another panel already serves this session bus\n");
    return 1;
  }
  if (readyFile != nullptr && !g_file_set_contents(readyFile, "", 0, &error)) {
    std::fprintf(stderr, "panel-viewer: cannot make %s: %s\n", readyFile, error->message);
    return 1;
  }

  viewer.loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGINT, quitLoop, viewer.loop);
  g_unix_signal_add(SIGTERM, quitLoop, viewer.loop);
  g_main_loop_run(viewer.loop);
  g_main_loop_unref(viewer.loop);
  g_dbus_node_info_unref(node);
  g_object_unref(viewer.bus);
  return 0;
}
