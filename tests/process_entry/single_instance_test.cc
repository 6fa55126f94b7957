/*
 * Puts quillbar starts on a private session bus and checks which of them gets the bus name, which
 * one ends, and what is written to standard error. Each Start holds a connection, an item, a
 * recording application and the claim, whose outcome lands in plain flags. The tests run the main
 * loop until decided() sees an outcome, then compare the flags, the captured text and, in the
 * first test, the owner that the bus itself reports.
 */
#include "platform/linux/single_instance.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/application.h"
#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/status_notifier_item.h"
#include "support/captured_standard_error.h"
#include "support/private_session_bus.h"
#include "support/run_main_loop_until.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::ObjectPointer;
using platform::linux_desktop::SingleInstance;
using platform::linux_desktop::StatusNotifierItem;
using ::testing::MatchesRegex;
namespace names = platform::linux_desktop::dbus_names;

constexpr char kAlreadyRunning[] =
    "quillbar: already running: another quillbar's item is on this session bus, and this start adds none\n";

class RecordingApplication final : public platform::Application {
 public:
  void terminate() override { terminated = true; }
  void fail(std::string_view reason) override { failure = reason; }
  bool terminated = false;
  std::optional<std::string> failure;
};

// One start: its connection with its item on it, as quillbar exports it
// before it claims the name, its claim, and what came of it.
struct Start {
  explicit Start(ObjectPointer<GDBusConnection> bus) : connection(std::move(bus)), item(connection.get(), "") {
    // The callback keeps this, so a Start must stay where it was built.
    claim.emplace(connection.get(), application, [this] { owned = true; });
  }
  // A wait on this ends at whichever outcome comes, so a wrong one fails the expectations after it
  // instead of running into the time-out.
  bool decided() const { return owned || application.terminated || application.failure; }

  // Order matters: item is built from connection, and claim, declared last, is destroyed first,
  // while the application and the flag it reports to still exist.
  ObjectPointer<GDBusConnection> connection;
  StatusNotifierItem item;
  RecordingApplication application;
  bool owned = false;
  std::optional<SingleInstance> claim;
};

std::string ownerOf(GDBusConnection* observer, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(observer, names::freedesktop::kBusName, names::freedesktop::kObjectPath,
                                                names::freedesktop::kInterface, names::freedesktop::kMethodGetNameOwner,
                                                g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  // An error reply, such as the one for a name without an owner, becomes an empty string.
  if (reply == nullptr) return "";
  const char* owner = nullptr;
  // The & lends a pointer into reply, so the text is copied before the unref.
  g_variant_get(reply, "(&s)", &owner);
  std::string result = owner;
  g_variant_unref(reply);
  return result;
}

TEST(SingleInstance, TheFirstStartOwnsTheNameALaterOneEndsAndOneAfterTheOwnerWentOwnsItAgain) {
  PrivateSessionBus bus;
  ObjectPointer<GDBusConnection> observer = bus.connect();
  CapturedStandardError errors;

  Start first(bus.connect());
  ASSERT_TRUE(runMainLoopUntil([&] { return first.decided(); }));
  EXPECT_TRUE(first.owned);
  EXPECT_EQ(ownerOf(observer.get(), names::application::kBusName),
            g_dbus_connection_get_unique_name(first.connection.get()));

  Start second(bus.connect());
  ASSERT_TRUE(runMainLoopUntil([&] { return second.decided(); }));
  EXPECT_FALSE(second.owned);
  EXPECT_TRUE(second.application.terminated);
  EXPECT_EQ(second.application.failure, std::nullopt);
  EXPECT_EQ(errors.text(), kAlreadyRunning);
  // Its process ends, and with it its place in line for the name.
  g_dbus_connection_close_sync(second.connection.get(), nullptr, nullptr);

  // As the kernel closes the connection of a process that dies.
  g_dbus_connection_close_sync(first.connection.get(), nullptr, nullptr);
  Start third(bus.connect());
  ASSERT_TRUE(runMainLoopUntil([&] { return third.decided(); }));
  EXPECT_TRUE(third.owned);
  EXPECT_EQ(ownerOf(observer.get(), names::application::kBusName),
            g_dbus_connection_get_unique_name(third.connection.get()));
  // The text covers everything since the capture began, so an unchanged value shows that the third
  // start wrote nothing.
  EXPECT_EQ(errors.text(), kAlreadyRunning);
}

TEST(SingleInstance, ABusThatCannotAnswerIsSaidOnceAndTheItemGoesUpAnyway) {
  PrivateSessionBus bus;
  ObjectPointer<GDBusConnection> closed = bus.connect();
  g_dbus_connection_close_sync(closed.get(), nullptr, nullptr);
  CapturedStandardError errors;

  Start start(std::move(closed));
  ASSERT_TRUE(runMainLoopUntil([&] { return start.decided(); }));
  // True because the callback ran, not because the bus granted the name: the connection was closed
  // before the claim.
  EXPECT_TRUE(start.owned);
  EXPECT_FALSE(start.application.terminated);
  EXPECT_THAT(errors.text(),
              MatchesRegex("quillbar: cannot tell whether another quillbar item is on the session bus: [^\n]+\n"));
}

TEST(SingleInstance, GoneBeforeTheAnswerItDecidesNothing) {
  PrivateSessionBus bus;
  CapturedStandardError errors;
  Start start(bus.connect());
  // The test has not run the main loop since the claim was made, so the answer is still
  // outstanding; the 200 ms that follow give a late one time to show up in the flags.
  start.claim.reset();
  runMainLoopFor(200ms);
  EXPECT_FALSE(start.decided());
  EXPECT_EQ(errors.text(), "");
}

}  // namespace
}  // namespace quillbar::testing
