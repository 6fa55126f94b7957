#include "platform/linux/panel/status_notifier_item.h"

#include <unistd.h>

#include <atomic>
#include <utility>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/introspection_xml.h"
#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace item_names = dbus_names::status_notifier_item;

std::string nextItemBusName() {
  static std::atomic<int> itemCount{0};
  return item_names::kBusNamePrefix + std::to_string(getpid()) + "-" + std::to_string(++itemCount);
}

// A couple of sizes: small panels take 22, large ones and waybar the largest.
std::vector<IconPixmap> coinPixmaps() { return {coinPixmap(22), coinPixmap(48)}; }

}  // namespace

StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, std::string iconThemePath)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      busName_(nextItemBusName()),
      state_{std::nullopt, iconThemePath, coinPixmaps()},
      nodeInfo_(g_dbus_node_info_new_for_xml(introspection_xml::kStatusNotifierItem, nullptr)),
      registrationId_(exportItem()),
      menuExporter_(connection, std::move(iconThemePath)) {
  // Last, once both objects are on the bus.
  watcherRegistration_.emplace(connection, busName_);
}

StatusNotifierItem::~StatusNotifierItem() {
  // Give the name up first, so that the watcher drops the item before its
  // objects go.
  watcherRegistration_.reset();
  if (registrationId_ != 0) g_dbus_connection_unregister_object(connection_.get(), registrationId_);
}

guint StatusNotifierItem::exportItem() {
  static const GDBusInterfaceVTable vtable{onMethodCall, onGetProperty, nullptr, {}};
  GError* error = nullptr;
  guint id = g_dbus_connection_register_object(connection_.get(), item_names::kObjectPath, nodeInfo_->interfaces[0],
                                               &vtable, this, nullptr, &error);
  if (id == 0) {
    reportProblem(std::string("cannot export the status item: ") + error->message);
    g_error_free(error);
  }
  return id;
}

void StatusNotifierItem::setText(std::string text) {
  state_.text = std::move(text);
  // Label hosts update the label only on XAyatanaNewLabel; the others show
  // the text as Title and ToolTip.
  emitItemSignal(item_names::kSignalNewLabel,
                 g_variant_new("(ss)", statusItemLabel(state_).c_str(), status_item_identity::kLabelGuide));
  emitItemSignal(item_names::kSignalNewTitle, nullptr);
  emitItemSignal(item_names::kSignalNewToolTip, nullptr);
  // For hosts that cache properties in a proxy.
  emitPropertiesChanged({"Title", "ToolTip", "XAyatanaLabel"});
}

void StatusNotifierItem::setMenu(std::shared_ptr<Menu> menu) { menuExporter_.setMenu(std::move(menu)); }

void StatusNotifierItem::emitItemSignal(const char* name, GVariant* arguments) {
  g_dbus_connection_emit_signal(connection_.get(), nullptr, item_names::kObjectPath, item_names::kInterface, name,
                                arguments, nullptr);
}

void StatusNotifierItem::emitPropertiesChanged(std::initializer_list<const char*> names) {
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  for (const char* name : names) {
    g_variant_builder_add(&changed, "{sv}", name, statusItemProperty(name, state_).get());
  }
  g_dbus_connection_emit_signal(connection_.get(), nullptr, item_names::kObjectPath,
                                dbus_names::freedesktop::kPropertiesInterface,
                                dbus_names::freedesktop::kSignalPropertiesChanged,
                                g_variant_new("(sa{sv}as)", item_names::kInterface, &changed, nullptr), nullptr);
}

void StatusNotifierItem::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                      GVariant*, GDBusMethodInvocation* invocation, gpointer) {
  // ContextMenu, SecondaryActivate and Scroll: the menu is all there is, and
  // hosts open it themselves.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* StatusNotifierItem::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                            const gchar* propertyName, GError** error, gpointer item) {
  const auto* self = static_cast<const StatusNotifierItem*>(item);
  VariantPointer value = statusItemProperty(propertyName, self->state_);
  if (!value) {
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", propertyName);
    return nullptr;
  }
  return value.release();
}

}  // namespace quillbar::platform::linux_desktop
