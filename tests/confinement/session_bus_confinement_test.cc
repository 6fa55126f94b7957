#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/session_bus_daemon.h"
#include "platform/linux/confinement/default_confinement_policy.h"

namespace quillbar::platform::linux_desktop {
namespace {

std::string callGetId(GDBusConnection* connection) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) {
    std::string failure = std::string("GetId after confinement: ") + error->message + "; ";
    g_error_free(error);
    return failure;
  }
  g_variant_unref(reply);
  return "";
}

// The program's case: GDBus connected, its threads running, then confined.
TEST(SessionBusConfinement, TheBusConnectionMadeBeforeKeepsWorking) {
  if (auto reason = missingLandlock(landlock_abi::scoping, "the full default confinement")) GTEST_SKIP() << *reason;
  std::optional<SessionBusDaemon> bus;
  try {
    bus.emplace();
  } catch (const std::exception& error) {
    GTEST_SKIP() << error.what();
  }
  EXPECT_EQ(runInForkedChild([&] {
              GError* error = nullptr;
              GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
                  bus->address().c_str(),
                  static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                  nullptr, nullptr, &error);
              if (connection == nullptr) return std::string("connect: ") + error->message;
              const auto policy = defaultConfinementPolicy([](const char*) -> const char* { return nullptr; }, 443, {});
              const ConfinementReport report = confineProcess(policy);
              std::string failures = expectTrue("enforced: " + report.text(), report.landlockEnforced);
              failures +=
                  expectTrue("GDBus's thread confined: " + report.text(),
                             report.text().find("'gdbus'") == std::string::npos && report.confinedThreadCount >= 2);
              failures += callGetId(connection);
              return failures;
            }),
            "");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
