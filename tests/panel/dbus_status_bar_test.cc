#include "platform/linux/panel/dbus_status_bar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/status_notifier_item.h"
#include "support/captured_standard_error.h"
#include "support/private_session_bus.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using platform::linux_desktop::DbusStatusBar;
using platform::linux_desktop::StatusNotifierItem;
namespace names = platform::linux_desktop::dbus_names;

TEST(DbusStatusBar, WithoutASessionBusSaysWhyInOneLineAndGivesNoItem) {
  DbusStatusBar statusBar(nullptr, "Could not connect: No such file or directory");
  CapturedStandardError errors;
  EXPECT_EQ(statusBar.addStatusItem(), nullptr);
  EXPECT_EQ(errors.text(),
            "quillbar: no panel can show the price: cannot connect to the session bus: Could not connect: No such "
            "file or directory\n");
}

TEST(DbusStatusBar, OnABusGivesAStatusNotifierItemWithTheIconThemeBesideTheProgram) {
  PrivateSessionBus bus;
  auto connection = bus.connect();
  DbusStatusBar statusBar(connection.get());
  std::shared_ptr<platform::StatusItem> item = statusBar.addStatusItem();
  auto* notifierItem = dynamic_cast<StatusNotifierItem*>(item.get());
  ASSERT_NE(notifierItem, nullptr);
  EXPECT_TRUE(notifierItem->busName().starts_with("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-"));

  TestBusClient panel(bus.connect());
  TestBusClient::Reply path =
      panel.property(g_dbus_connection_get_unique_name(connection.get()), names::status_notifier_item::kObjectPath,
                     names::status_notifier_item::kInterface, names::status_notifier_item::kPropertyIconThemePath);
  ASSERT_TRUE(path.ok()) << path.errorMessage;
  // A test program has no icon theme beside it, and the source tree's is
  // never named.
  EXPECT_STREQ(g_variant_get_string(path.value.get(), nullptr), "");
}

}  // namespace
}  // namespace quillbar::testing
