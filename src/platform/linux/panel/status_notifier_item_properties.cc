/*
 * Computes the values a panel reads from the status item, each from a StatusItemState passed in,
 * with no state kept between calls but a constant table. A lookup by property name finds a
 * function in that table, which builds the value from the state or from fixed identity strings.
 * Title, tooltip and label derive from the same optional text but differ in what they show before
 * there is one.
 */
#include "platform/linux/panel/status_notifier_item_properties.h"

#include <functional>
#include <map>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/dbus_text.h"

namespace quillbar::platform::linux_desktop {
namespace {

using PropertyFunction = std::function<GVariant*(const StatusItemState&)>;

// g_variant_new_string copies the bytes, so callers may pass the c_str() of a temporary string.
GVariant* stringValue(const char* value) { return g_variant_new_string(value); }

GVariant* toolTip(const StatusItemState& state) {
  // No pixmaps: hosts draw IconName beside the tooltip's text.
  GVariantBuilder noPixmaps;
  g_variant_builder_init(&noPixmaps, G_VARIANT_TYPE("a(iiay)"));
  // g_variant_new ends the builder and takes its contents, so nothing is left to clear here.
  return g_variant_new("(sa(iiay)ss)", status_item_identity::kIconName, &noPixmaps, statusItemTitle(state).c_str(), "");
}

const std::map<std::string_view, PropertyFunction>& propertyFunctions() {
  // Built on the first call and kept. The keys are views of string literals, which outlive the
  // map.
  static const std::map<std::string_view, PropertyFunction> functions{
      {"Category", [](const StatusItemState&) { return stringValue("ApplicationStatus"); }},
      {"Id", [](const StatusItemState&) { return stringValue(status_item_identity::kId); }},
      {"Title", [](const StatusItemState& state) { return stringValue(statusItemTitle(state).c_str()); }},
      // Several panels hide "Passive" items.
      {"Status", [](const StatusItemState&) { return stringValue("Active"); }},
      {"WindowId", [](const StatusItemState&) { return g_variant_new_int32(0); }},
      {"IconName", [](const StatusItemState&) { return stringValue(status_item_identity::kIconName); }},
      {"IconThemePath", [](const StatusItemState& state) { return stringValue(state.iconThemePath.c_str()); }},
      {"IconPixmap",
       [](const StatusItemState& state) { return g_variant_ref(iconPixmapsVariant(state.pixmaps).get()); }},
      {"OverlayIconName", [](const StatusItemState&) { return stringValue(""); }},
      {"AttentionIconName", [](const StatusItemState&) { return stringValue(""); }},
      {"ToolTip", toolTip},
      // With no Activate method as well, hosts open the menu on a left click.
      {"ItemIsMenu", [](const StatusItemState&) { return g_variant_new_boolean(TRUE); }},
      {"Menu", [](const StatusItemState&) { return g_variant_new_object_path(dbus_names::dbusmenu::kObjectPath); }},
      {"XAyatanaLabel", [](const StatusItemState& state) { return stringValue(statusItemLabel(state).c_str()); }},
      {"XAyatanaLabelGuide", [](const StatusItemState&) { return stringValue(status_item_identity::kLabelGuide); }},
      {"XAyatanaOrderingIndex", [](const StatusItemState&) { return g_variant_new_uint32(0); }},
  };
  return functions;
}

}  // namespace

VariantPointer statusItemProperty(std::string_view name, const StatusItemState& state) {
  auto found = propertyFunctions().find(name);
  if (found == propertyFunctions().end()) return nullptr;
  // Most entries return a floating value; IconPixmap returns a counted reference, since its
  // temporary owner lets go at the end of the expression.
  return adoptVariant(found->second(state));
}

std::string statusItemTitle(const StatusItemState& state) {
  return dbusText(state.text.value_or(status_item_identity::kId));
}

// Unlike the title, it does not fall back to the program's name.
std::string statusItemLabel(const StatusItemState& state) { return dbusText(state.text.value_or("")); }

}  // namespace quillbar::platform::linux_desktop
