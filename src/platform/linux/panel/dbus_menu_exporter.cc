#include "platform/linux/panel/dbus_menu_exporter.h"

#include <map>
#include <string_view>
#include <utility>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/introspection_xml.h"
#include "platform/linux/panel/menu_layout.h"
#include "platform/linux/panel/menu_property_changes.h"
#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace names = dbus_names::dbusmenu;
constexpr std::uint32_t kDbusmenuVersion = 3;

std::vector<std::string> stringList(GVariant* strings) {
  std::vector<std::string> list;
  GVariantIter iter;
  g_variant_iter_init(&iter, strings);
  const gchar* text = nullptr;
  while (g_variant_iter_next(&iter, "&s", &text)) list.emplace_back(text);
  return list;
}

std::vector<std::int32_t> idList(GVariant* ids) {
  std::vector<std::int32_t> list;
  GVariantIter iter;
  g_variant_iter_init(&iter, ids);
  gint32 id = 0;
  while (g_variant_iter_next(&iter, "i", &id)) list.push_back(id);
  return list;
}

GVariant* idArray(const std::vector<std::int32_t>& ids) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(), sizeof(std::int32_t));
}

void returnUnknownId(GDBusMethodInvocation* invocation, std::int32_t id) {
  g_dbus_method_invocation_return_dbus_error(invocation, dbus_names::freedesktop::kErrorInvalidArgs,
                                             ("no menu item has id " + std::to_string(id)).c_str());
}

}  // namespace

DbusMenuExporter::DbusMenuExporter(GDBusConnection* connection, std::string iconThemePath)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      iconThemePath_(std::move(iconThemePath)),
      nodeInfo_(g_dbus_node_info_new_for_xml(introspection_xml::kDbusMenu, nullptr)),
      registrationId_(exportMenu()),
      announcedItems_(menuItems(nullptr)) {}

DbusMenuExporter::~DbusMenuExporter() {
  if (menu_) menu_->setChangeListener(nullptr);
  if (layoutIdle_ != 0) g_source_remove(layoutIdle_);
  if (choiceIdle_ != 0) g_source_remove(choiceIdle_);
  if (registrationId_ != 0) g_dbus_connection_unregister_object(connection_.get(), registrationId_);
}

guint DbusMenuExporter::exportMenu() {
  static const GDBusInterfaceVTable vtable{onMethodCall, onGetProperty, nullptr, {}};
  GError* error = nullptr;
  guint id = g_dbus_connection_register_object(connection_.get(), names::kObjectPath, nodeInfo_->interfaces[0], &vtable,
                                               this, nullptr, &error);
  if (id == 0) {
    reportProblem(std::string("cannot export the menu: ") + error->message);
    g_error_free(error);
  }
  return id;
}

void DbusMenuExporter::setMenu(std::shared_ptr<Menu> menu) {
  if (menu_) menu_->setChangeListener(nullptr);
  menu_ = std::move(menu);
  if (menu_) menu_->setChangeListener([this] { menuChanged(); });
  menuChanged();
}

std::vector<MenuItem> DbusMenuExporter::currentItems() const { return menuItems(menu_.get()); }

bool DbusMenuExporter::hasItem(std::int32_t id) const { return findMenuItem(currentItems(), id) != nullptr; }

void DbusMenuExporter::menuChanged() {
  // Several changes in one main-loop turn become one LayoutUpdated.
  if (layoutIdle_ == 0) layoutIdle_ = g_idle_add(onLayoutIdle, this);
}

gboolean DbusMenuExporter::onLayoutIdle(gpointer exporter) {
  auto* self = static_cast<DbusMenuExporter*>(exporter);
  self->layoutIdle_ = 0;
  self->announceLayout();
  return G_SOURCE_REMOVE;
}

void DbusMenuExporter::announceLayout() {
  std::vector<MenuItem> items = currentItems();
  // Hosts that keep items by id learn of new titles from this signal.
  if (VariantPointer changes = itemsPropertiesUpdatedArguments(announcedItems_, items)) {
    g_dbus_connection_emit_signal(connection_.get(), nullptr, names::kObjectPath, names::kInterface,
                                  names::kSignalItemsPropertiesUpdated, changes.get(), nullptr);
  }
  announcedItems_ = std::move(items);
  ++revision_;
  g_dbus_connection_emit_signal(connection_.get(), nullptr, names::kObjectPath, names::kInterface,
                                names::kSignalLayoutUpdated, g_variant_new("(ui)", revision_, kRootMenuItemId),
                                nullptr);
}

void DbusMenuExporter::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methodName,
                                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer exporter) {
  auto handler = methodHandlers().find(methodName);
  if (handler == methodHandlers().end()) {
    g_dbus_method_invocation_return_dbus_error(invocation, dbus_names::freedesktop::kErrorUnknownMethod, methodName);
    return;
  }
  (static_cast<DbusMenuExporter*>(exporter)->*(handler->second))(parameters, invocation);
}

GVariant* DbusMenuExporter::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                          const gchar* propertyName, GError** error, gpointer exporter) {
  auto* self = static_cast<DbusMenuExporter*>(exporter);
  std::string_view name = propertyName;
  if (name == "Version") return g_variant_new_uint32(kDbusmenuVersion);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") {
    const gchar* paths[] = {self->iconThemePath_.c_str(), nullptr};
    return g_variant_new_strv(paths, self->iconThemePath_.empty() ? 0 : 1);
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", propertyName);
  return nullptr;
}

void DbusMenuExporter::getLayout(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 parentId = 0;
  gint32 recursionDepth = 0;
  GVariant* propertyNames = nullptr;
  g_variant_get(parameters, "(ii@as)", &parentId, &recursionDepth, &propertyNames);
  VariantPointer names = adoptVariant(propertyNames);
  VariantPointer layout = menuLayoutVariant(currentItems(), parentId, recursionDepth, stringList(names.get()));
  if (!layout) return returnUnknownId(invocation, parentId);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout.get()));
}

void DbusMenuExporter::getGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation) {
  VariantPointer ids = adoptVariant(g_variant_get_child_value(parameters, 0));
  VariantPointer propertyNames = adoptVariant(g_variant_get_child_value(parameters, 1));
  VariantPointer properties =
      groupPropertiesVariant(currentItems(), idList(ids.get()), stringList(propertyNames.get()));
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", properties.get()));
}

void DbusMenuExporter::getProperty(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  const gchar* name = nullptr;
  g_variant_get(parameters, "(i&s)", &id, &name);
  std::vector<MenuItem> items = currentItems();
  const MenuItem* item = findMenuItem(items, id);
  if (item == nullptr) return returnUnknownId(invocation, id);
  std::optional<MenuPropertyValue> value = propertyValue(*item, name);
  if (!value) {
    g_dbus_method_invocation_return_dbus_error(invocation, dbus_names::freedesktop::kErrorInvalidArgs,
                                               (std::string("no menu item property ") + name).c_str());
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", menuPropertyValueVariant(*value)));
}

void DbusMenuExporter::event(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  const gchar* eventId = nullptr;
  g_variant_get(parameters, "(i&svu)", &id, &eventId, nullptr, nullptr);
  if (!handleEvent(id, eventId)) return returnUnknownId(invocation, id);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void DbusMenuExporter::eventGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
  VariantPointer events = adoptVariant(g_variant_get_child_value(parameters, 0));
  std::vector<std::int32_t> idErrors;
  GVariantIter iter;
  g_variant_iter_init(&iter, events.get());
  gint32 id = 0;
  const gchar* eventId = nullptr;
  while (g_variant_iter_next(&iter, "(i&svu)", &id, &eventId, nullptr, nullptr)) {
    if (!handleEvent(id, eventId)) idErrors.push_back(id);
  }
  // As the protocol asks: an error only when every event named an unknown id.
  if (!idErrors.empty() && idErrors.size() == g_variant_n_children(events.get())) {
    return returnUnknownId(invocation, idErrors.front());
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", idArray(idErrors)));
}

void DbusMenuExporter::aboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  g_variant_get(parameters, "(i)", &id);
  if (!hasItem(id)) return returnUnknownId(invocation, id);
  // The layout is always current, so no host needs to fetch it again.
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
}

void DbusMenuExporter::aboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
  VariantPointer ids = adoptVariant(g_variant_get_child_value(parameters, 0));
  std::vector<std::int32_t> idErrors;
  for (std::int32_t id : idList(ids.get())) {
    if (!hasItem(id)) idErrors.push_back(id);
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", idArray({}), idArray(idErrors)));
}

bool DbusMenuExporter::handleEvent(std::int32_t id, const char* eventId) {
  if (!hasItem(id)) return false;
  if (std::string_view(eventId) != names::kEventClicked || !menu_) return true;
  for (const MenuRow& row : menu_->rows()) {
    const auto* entry = std::get_if<std::shared_ptr<MenuEntry>>(&row);
    if (entry == nullptr || static_cast<std::int32_t>((*entry)->id()) != id) continue;
    // Run later on the main loop, not inside the D-Bus handler: an action may
    // replace this very menu.
    pendingChoices_.push_back(*entry);
    if (choiceIdle_ != 0) continue;
    choiceIdle_ = g_idle_add(onChoiceIdle, this);
    g_source_set_name_by_id(choiceIdle_, kChoiceSourceName);
  }
  return true;
}

gboolean DbusMenuExporter::onChoiceIdle(gpointer exporter) {
  auto* self = static_cast<DbusMenuExporter*>(exporter);
  self->choiceIdle_ = 0;
  self->runChoices();
  return G_SOURCE_REMOVE;
}

void DbusMenuExporter::runChoices() {
  // Taken out first: an action may set a new menu or even end the exporter.
  std::deque<std::shared_ptr<MenuEntry>> choices;
  choices.swap(pendingChoices_);
  for (const auto& entry : choices) entry->choose();
}

const std::map<std::string_view, DbusMenuExporter::MethodHandler>& DbusMenuExporter::methodHandlers() {
  static const std::map<std::string_view, MethodHandler> handlers{
      {"GetLayout", &DbusMenuExporter::getLayout},
      {"GetGroupProperties", &DbusMenuExporter::getGroupProperties},
      {"GetProperty", &DbusMenuExporter::getProperty},
      {"Event", &DbusMenuExporter::event},
      {"EventGroup", &DbusMenuExporter::eventGroup},
      {"AboutToShow", &DbusMenuExporter::aboutToShow},
      {"AboutToShowGroup", &DbusMenuExporter::aboutToShowGroup},
  };
  return handlers;
}

}  // namespace quillbar::platform::linux_desktop
