#include "platform/linux/panel/status_notifier_item.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/org.kde.StatusNotifierItem.interface_info.h"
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

bool contains(const std::vector<const char*>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, std::string iconThemePath,
                                       ReregistrationSchedule schedule)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      busName_(nextItemBusName()),
      state_{std::nullopt, iconThemePath, coinPixmaps()},
      menuExporter_(connection, std::move(iconThemePath)),
      schedule_(schedule) {
  // No get_property: GDBus then hands Properties' Get and GetAll to
  // onMethodCall, which answers both from one cached value.
  static const GDBusInterfaceVTable kVtable{onMethodCall, nullptr, nullptr, {}};
  Result<ExportedObject> exported = ExportedObject::create(connection, item_names::kObjectPath,
                                                           org_kde_status_notifier_item_interface, &kVtable, this);
  if (!exported) {
    // Nothing for a panel to show: no registration either.
    reportProblem("cannot export the status item: " + exported.failure().reason);
    return;
  }
  exported_.emplace(std::move(exported.value()));
}

void StatusNotifierItem::enterPanel() {
  if (!exported_ || watcherRegistration_) return;
  // Nothing waits for the name, and nothing is lost without it: panels take
  // the item by its path on this connection.
  callBus(dbus_names::freedesktop::kMethodRequestName, g_variant_new("(su)", busName_.c_str(), 0u));
  // Both objects are on the bus already.
  watcherRegistration_.emplace(connection_.get(), item_names::kObjectPath, schedule_, [this] {
    labelRepeat_ = attachSource(g_timeout_source_new(kLabelRepeatDelayMs), context_.get(), onLabelRepeatDue, this);
  });
}

StatusNotifierItem::~StatusNotifierItem() {
  const bool inPanel = watcherRegistration_.has_value();
  // Out of the watcher's list first, then off the bus.
  watcherRegistration_.reset();
  labelRepeat_.reset();
  // A closed connection has given its names back already.
  if (inPanel && !g_dbus_connection_is_closed(connection_.get())) {
    callBus(dbus_names::freedesktop::kMethodReleaseName, g_variant_new("(s)", busName_.c_str()));
  }
  exported_.reset();
}

void StatusNotifierItem::callBus(const char* method, GVariant* arguments) {
  // No reply wanted, so nothing to say should the bus be gone: unlike
  // g_bus_unown_name, which warns on standard error when the connection
  // closed under it.
  g_dbus_connection_call(connection_.get(), dbus_names::freedesktop::kBusName, dbus_names::freedesktop::kObjectPath,
                         dbus_names::freedesktop::kInterface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
}

void StatusNotifierItem::setText(std::string text) {
  StatusItemState before = state_;
  state_.text = std::move(text);
  std::vector<const char*> changed = changedTextProperties(before, state_);
  if (changed.empty()) return;
  allProperties_.reset();
  // Label hosts update the label only on XAyatanaNewLabel; the others show
  // the text as Title and ToolTip.
  if (contains(changed, item_names::kPropertyLabel)) {
    emitItemSignal(item_names::kSignalNewLabel,
                   g_variant_new("(ss)", statusItemLabel(state_).c_str(), status_item_identity::kLabelGuide));
  }
  if (contains(changed, item_names::kPropertyTitle)) emitItemSignal(item_names::kSignalNewTitle, nullptr);
  if (contains(changed, item_names::kPropertyToolTip)) emitItemSignal(item_names::kSignalNewToolTip, nullptr);
  // For hosts that cache properties in a proxy.
  emitPropertiesChanged(changed);
}

void StatusNotifierItem::setMenu(std::shared_ptr<Menu> menu) { menuExporter_.setMenu(std::move(menu)); }

void StatusNotifierItem::emitItemSignal(const char* name, GVariant* arguments) {
  g_dbus_connection_emit_signal(connection_.get(), nullptr, item_names::kObjectPath, item_names::kInterface, name,
                                arguments, nullptr);
}

void StatusNotifierItem::emitPropertiesChanged(const std::vector<const char*>& names) {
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

gboolean StatusNotifierItem::onLabelRepeatDue(gpointer item) {
  auto* self = static_cast<StatusNotifierItem*>(item);
  self->labelRepeat_.reset();
  self->emitPropertiesChanged({item_names::kPropertyLabel});
  return G_SOURCE_REMOVE;
}

void StatusNotifierItem::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName,
                                      const gchar* methodName, GVariant* parameters, GDBusMethodInvocation* invocation,
                                      gpointer item) {
  auto* self = static_cast<StatusNotifierItem*>(item);
  if (std::string_view(interfaceName) == dbus_names::freedesktop::kPropertiesInterface) {
    self->answerPropertyCall(methodName, parameters, invocation);
    return;
  }
  // ContextMenu, SecondaryActivate and Scroll: the menu is all there is,
  // and hosts open it themselves.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void StatusNotifierItem::answerPropertyCall(const gchar* methodName, GVariant* parameters,
                                            GDBusMethodInvocation* invocation) {
  // GDBus has checked the interface, and for Get that the property exists;
  // Set never comes, as every property is read-only.
  if (std::string_view(methodName) == dbus_names::freedesktop::kMethodGetAll) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a{sv})", allProperties()));
    return;
  }
  const gchar* name = nullptr;
  g_variant_get(parameters, "(&s&s)", nullptr, &name);
  VariantPointer value = adoptVariant(g_variant_lookup_value(allProperties(), name, nullptr));
  if (!value) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s",
                                          name);
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
}

GVariant* StatusNotifierItem::allProperties() {
  if (!allProperties_) allProperties_ = statusItemProperties(state_);
  return allProperties_.get();
}

}  // namespace quillbar::platform::linux_desktop
