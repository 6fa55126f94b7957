/*
 * Acts as the panel towards quillbar's item: reads its properties, lists its menu rows and clicks
 * them over a bus connection of its own. Nearly everything goes through call, which first has
 * itemBusName find the item's connection by process id and then makes a blocking call to it.
 * Failures come back as null, nullopt, false or an empty list, so tests can poll until the item
 * answers. registeredItems asks the watcher instead, and dumpedMenuRows reads the menu through an
 * outside program.
 */
#include "e2e/support/panel_client.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/linux/panel/dbus_names.h"

namespace quillbar::testing {
namespace {

namespace item = platform::linux_desktop::dbus_names::status_notifier_item;
namespace menu = platform::linux_desktop::dbus_names::dbusmenu;
namespace watcher = platform::linux_desktop::dbus_names::status_notifier_watcher;
namespace bus = platform::linux_desktop::dbus_names::freedesktop;

// Reads until the command closes its output, however long that takes. Lines longer than the buffer
// arrive in pieces and are joined again; a pipe that cannot be opened gives an empty string.
std::string commandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  return output;
}

}  // namespace

PanelClient::PanelClient(const std::string& busAddress, int itemProcessId)
    : busAddress_(busAddress), itemProcessId_(itemProcessId) {
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      busAddress.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot connect to the test bus: " + message);
  }
}

PanelClient::~PanelClient() { g_object_unref(connection_); }

// GDBus 2.74 drops a call that reaches a connection still waiting for the
// reply to its Hello, and prints a critical: a real panel only calls an item
// that has registered, long after. quillbar's first act once connected is to
// watch for the panel's watcher, a match rule the bus counts.
bool PanelClient::hasFinishedConnecting(const char* uniqueName) {
  GVariant* stats = g_dbus_connection_call_sync(
      connection_, bus::kBusName, bus::kObjectPath, bus::kStatsInterface, bus::kMethodGetConnectionStats,
      g_variant_new("(s)", uniqueName), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (stats == nullptr) return false;
  // Stays 0 when the reply lacks the field, which then reads as not yet connected.
  guint32 matchRules = 0;
  GVariant* fields = g_variant_get_child_value(stats, 0);
  g_variant_lookup(fields, bus::kStatMatchRules, "u", &matchRules);
  g_variant_unref(fields);
  g_variant_unref(stats);
  return matchRules > 0;
}

// Looks through the bus's connections for one that belongs to the item's process and is ready to
// be called. A name once found is kept for the life of this object; until then the result is empty
// and the next call searches again.
const std::string& PanelClient::itemBusName() {
  if (!itemBusName_.empty()) return itemBusName_;
  GVariant* listed =
      g_dbus_connection_call_sync(connection_, bus::kBusName, bus::kObjectPath, bus::kInterface, bus::kMethodListNames,
                                  nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (listed == nullptr) return itemBusName_;
  GVariantIter* iter = nullptr;
  g_variant_get(listed, "(as)", &iter);
  const gchar* name = nullptr;
  while (itemBusName_.empty() && g_variant_iter_next(iter, "&s", &name)) {
    // Well-known names are skipped, since their owner is also listed under its unique name.
    if (name[0] != ':') continue;
    GVariant* owner = g_dbus_connection_call_sync(
        connection_, bus::kBusName, bus::kObjectPath, bus::kInterface, bus::kMethodGetConnectionUnixProcessId,
        g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    // Stays 0 if the connection left after the listing, and so matches no item's process.
    guint32 processId = 0;
    if (owner != nullptr) g_variant_get(owner, "(u)", &processId);
    if (owner != nullptr) g_variant_unref(owner);
    // The process is compared first, so the statistics are asked for the item's own connections
    // alone.
    if (processId == static_cast<guint32>(itemProcessId_) && hasFinishedConnecting(name)) itemBusName_ = name;
  }
  g_variant_iter_free(iter);
  g_variant_unref(listed);
  return itemBusName_;
}

// The caller owns the returned variant. Null stands for an item not found, an error, a timeout or
// a reply of another type than replyType, so callers can unpack what they get without checking its
// outer type. The parameters are used up in each case.
GVariant* PanelClient::call(const char* path, const char* interface, const char* method, GVariant* parameters,
                            const char* replyType, std::chrono::milliseconds timeout) {
  if (itemBusName().empty()) {
    // The call would have taken the floating parameters; without it they are ours to free.
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    return nullptr;
  }
  return g_dbus_connection_call_sync(connection_, itemBusName_.c_str(), path, interface, method, parameters,
                                     G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                     static_cast<int>(timeout.count()), nullptr, nullptr);
}

std::optional<std::string> PanelClient::label(std::chrono::milliseconds timeout) {
  return stringProperty(item::kPropertyLabel, timeout);
}

std::optional<std::string> PanelClient::stringProperty(const char* name, std::chrono::milliseconds timeout) {
  GVariant* value = property(name, timeout);
  // The reply's type says just that there is a variant; what it holds is the item's choice and has
  // to be checked here. A missing property and one of another type both give nullopt.
  if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
    if (value != nullptr) g_variant_unref(value);
    return std::nullopt;
  }
  std::string text = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  return text;
}

std::optional<std::string> PanelClient::toolTipTitle() {
  GVariant* value = property(item::kPropertyToolTip, std::chrono::seconds(2));
  // The tooltip is an icon name, a list of pixmaps, a title and a text, so the title is child 2.
  if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
    if (value != nullptr) g_variant_unref(value);
    return std::nullopt;
  }
  const gchar* title = nullptr;
  g_variant_get_child(value, 2, "&s", &title);
  // title points into the variant's data, so the text is copied before the variant is released.
  std::string text = title;
  g_variant_unref(value);
  return text;
}

GVariant* PanelClient::property(const char* name, std::chrono::milliseconds timeout) {
  GVariant* reply = call(item::kObjectPath, bus::kPropertiesInterface, bus::kMethodGet,
                         g_variant_new("(ss)", item::kInterface, name), "(v)", timeout);
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  // Unpacking the box gives a reference of its own, so the value outlives the reply and the caller
  // must release it.
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

// The menu dumper prints the layout as nested blocks, one property a line:
// `"label": 'text'` for an entry, `"type": 'separator'` for a separator.
std::vector<std::string> PanelClient::dumpedMenuRows() {
  // Called for its effect as well: it fills itemBusName_, which the command line below uses.
  if (itemBusName().empty()) return {};
  // The quotes keep the shell from acting on characters in the bus address, and the 10 s limit
  // ends a dumper that hangs, for which commandOutput would otherwise wait.
  std::string output = commandOutput("DBUS_SESSION_BUS_ADDRESS='" + busAddress_ +
                                     "' timeout 10 " QUILLBAR_MENU_DUMPER " --dbus-name=" + itemBusName_ +
                                     " --dbus-object=/MenuBar 2>/dev/null");
  std::vector<std::string> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"type\": 'separator'") != std::string::npos) {
      rows.emplace_back("---");
    } else if (auto label = line.find("\"label\": '"); label != std::string::npos) {
      // 10 is the length of the text searched for, up to and with its opening quote. In a line
      // that starts with "label": 'Quit' the text begins at 10 and the last quote is at 14, which
      // leaves 4 characters. Searching for the last quote keeps apostrophes inside a label.
      auto start = label + 10;
      rows.push_back(line.substr(start, line.rfind('\'') - start));
    }
  }
  return rows;
}

std::vector<PanelClient::Row> PanelClient::rows() {
  std::vector<Row> rows;
  GVariant* reply =
      call(menu::kObjectPath, menu::kInterface, menu::kMethodGetLayout,
           g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(nullptr, 0)), "(u(ia{sv}av))", std::chrono::seconds(2));
  if (reply == nullptr) return rows;
  // Child 0 of the reply is the layout's revision; child 1 is the root entry, made up of id,
  // properties and children.
  GVariant* layout = g_variant_get_child_value(reply, 1);
  GVariant* children = g_variant_get_child_value(layout, 2);
  for (gsize index = 0; index < g_variant_n_children(children); ++index) {
    // Each child comes boxed in a variant and has to be unboxed before its id and properties can
    // be read.
    GVariant* boxed = g_variant_get_child_value(children, index);
    GVariant* child = g_variant_get_variant(boxed);
    Row row;
    g_variant_get_child(child, 0, "i", &row.id);
    GVariant* properties = g_variant_get_child_value(child, 1);
    const char* label = nullptr;
    // An entry without a label, such as a separator, still gets a row, with label left as Row sets
    // it up.
    if (g_variant_lookup(properties, "label", "&s", &label)) row.label = label;
    rows.push_back(std::move(row));
    g_variant_unref(properties);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(layout);
  g_variant_unref(reply);
  return rows;
}

// Fetches the layout anew on each call, so the id fits the menu as it is now. Of several rows with
// the same title the first is taken.
std::optional<int> PanelClient::rowId(const std::string& title) {
  for (const Row& row : rows()) {
    if (row.label == title) return row.id;
  }
  return std::nullopt;
}

bool PanelClient::click(const std::string& title) {
  std::optional<int> id = rowId(title);
  return id && clickRow(*id);
}

// Sends the menu's "clicked" event with a placeholder value and a timestamp of 0. True means that
// the item replied, not that what the click set off has finished.
bool PanelClient::clickRow(int id, std::chrono::milliseconds timeout) {
  GVariant* answer = call(menu::kObjectPath, menu::kInterface, menu::kMethodEvent,
                          g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), "()", timeout);
  if (answer == nullptr) return false;
  g_variant_unref(answer);
  return true;
}

// An empty list can mean that no item is registered or that no watcher answered within 2 s.
std::vector<std::string> PanelClient::registeredItems() {
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, watcher::kBusName, watcher::kObjectPath, bus::kPropertiesInterface, bus::kMethodGet,
      g_variant_new("(ss)", watcher::kInterface, watcher::kPropertyRegisteredItems), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  std::vector<std::string> items;
  if (reply == nullptr) return items;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  gsize count = 0;
  const char** names = g_variant_get_strv(value, &count);
  for (gsize index = 0; index < count; ++index) items.emplace_back(names[index]);
  // Frees the array alone; the strings belong to value and were copied in the loop above.
  g_free(names);
  g_variant_unref(value);
  g_variant_unref(reply);
  return items;
}

}  // namespace quillbar::testing
