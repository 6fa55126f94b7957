/*
 * Plays the panel's side of the dbusmenu protocol over a test client's connection. Calls go
 * through one helper to the menu's owner, and replies are unpacked from GVariants into rows. A
 * row's id comes from a fresh layout, and click sends that id back.
 */
#include "support/menu_host.h"

#include <gtest/gtest.h>

#include "platform/linux/panel/dbus_names.h"

namespace quillbar::testing {
namespace {

namespace menu_names = platform::linux_desktop::dbus_names::dbusmenu;

MenuHost::Row rowOf(GVariant* item) {
  MenuHost::Row row{0, ""};
  GVariant* properties = nullptr;
  g_variant_get(item, "(i@a{sv}@av)", &row.id, &properties, nullptr);
  const gchar* type = nullptr;
  const gchar* label = nullptr;
  // The type is checked first, so a separator gives "---" even if it has a label. An item with
  // neither keeps the empty label. Both strings are borrowed from properties, which is released
  // only after the copy.
  if (g_variant_lookup(properties, menu_names::kItemType, "&s", &type) && g_strcmp0(type, "separator") == 0) {
    row.label = "---";
  } else if (g_variant_lookup(properties, menu_names::kItemLabel, "&s", &label)) {
    row.label = label;
  }
  g_variant_unref(properties);
  return row;
}

}  // namespace

MenuHost::MenuHost(TestBusClient& client, std::string menuOwner) : client_(client), menuOwner_(std::move(menuOwner)) {}

TestBusClient::Reply MenuHost::call(const char* method, GVariant* parameters) {
  return client_.call(menuOwner_, menu_names::kObjectPath, menu_names::kInterface, method, parameters);
}

bool MenuHost::aboutToShow() {
  TestBusClient::Reply reply = call(menu_names::kMethodAboutToShow, g_variant_new("(i)", 0));
  EXPECT_TRUE(reply.ok()) << reply.errorMessage;
  // A gboolean, not a bool, because g_variant_get writes a whole int through the pointer.
  gboolean needUpdate = FALSE;
  if (reply.ok()) g_variant_get(reply.value.get(), "(b)", &needUpdate);
  return needUpdate;
}

std::pair<std::uint32_t, std::vector<MenuHost::Row>> MenuHost::layout() {
  TestBusClient::Reply reply =
      call(menu_names::kMethodGetLayout, g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  std::pair<std::uint32_t, std::vector<Row>> result{0, {}};
  if (!reply.ok()) {
    ADD_FAILURE() << reply.errorMessage;
    return result;
  }
  GVariant* children = nullptr;
  g_variant_get(reply.value.get(), "(u(ia{sv}@av))", &result.first, nullptr, nullptr, &children);
  for (gsize index = 0; index < g_variant_n_children(children); ++index) {
    GVariant* boxed = g_variant_get_child_value(children, index);
    // Each element of the av array is a variant wrapping the item, so there are two references to
    // release per row.
    GVariant* child = g_variant_get_variant(boxed);
    result.second.push_back(rowOf(child));
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  return result;
}

std::int32_t MenuHost::idOf(const std::string& label) {
  for (const Row& row : layout().second) {
    if (row.label == label) return row.id;
  }
  ADD_FAILURE() << "no row " << label;
  return -1;
}

TestBusClient::Reply MenuHost::click(std::int32_t id) {
  return call(menu_names::kMethodEvent,
              g_variant_new("(isvu)", id, menu_names::kEventClicked, g_variant_new_int32(0), 0u));
}

}  // namespace quillbar::testing
