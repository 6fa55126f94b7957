/*
 * Tests how a session bus connection is started, handed over, refused and abandoned. Each test
 * sets DBUS_SESSION_BUS_ADDRESS before it calls connect, which takes the bus from the environment.
 * A socket that cannot be reached shows in connect's own result, while the handshake ends later,
 * on the main loop. The tests of a handshake therefore run the loop and then look at the callback,
 * the exit status or standard error.
 */
#include "platform/linux/session_bus.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/captured_standard_error.h"
#include "support/private_session_bus.h"
#include "support/refusing_bus_listener.h"
#include "support/run_main_loop_until.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::MainLoopApplication;
using platform::linux_desktop::SessionBus;
using ::testing::MatchesRegex;

constexpr char kUnreachable[] = "quillbar: no panel can show the price: cannot connect to the session bus: ";

class SessionBusTest : public ::testing::Test {
 protected:
  // The bus that SessionBus::connect finds in the environment.
  static void useBusAt(const std::string& address) { g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE); }

  // Runs the application, ending it after the time-out if nothing else
  // does: its exit status, or -1 for the time-out.
  int runApplication(std::chrono::milliseconds timeout) {
    bool timedOut = false;
    auto end = [&] {
      timedOut = true;
      application.terminate();
    };
    // The source holds a bare pointer to end, which lives on this stack frame, so the source must
    // be gone before this method returns.
    guint guard = g_timeout_add(
        static_cast<guint>(timeout.count()),
        [](gpointer data) {
          (*static_cast<decltype(end)*>(data))();
          return G_SOURCE_REMOVE;
        },
        &end);
    const int status = application.run();
    // A source that fired has already removed itself through G_SOURCE_REMOVE, and GLib complains
    // about removing an unknown id, so this is done only when something else ended the loop.
    if (!timedOut) g_source_remove(guard);
    return timedOut ? -1 : status;
  }

  MainLoopApplication application;
};

TEST_F(SessionBusTest, HandsOverTheConnectionOnceTheBusHasSaidHello) {
  PrivateSessionBus bus;
  useBusAt(bus.address());
  auto connecting = SessionBus::connect(application);
  ASSERT_TRUE(connecting) << connecting.failure().reason;
  SessionBus& sessionBus = *connecting.value();
  // Nothing is handed over before the loop runs: the start goes on.
  EXPECT_EQ(sessionBus.connection(), nullptr);
  GDBusConnection* handedOver = nullptr;
  sessionBus.whenConnected([&](GDBusConnection* connection) { handedOver = connection; });

  ASSERT_TRUE(runMainLoopUntil([&] { return handedOver != nullptr; }));
  EXPECT_EQ(handedOver, sessionBus.connection());
  // A bus connection has its unique name only once the bus has answered Hello, so a name here
  // shows that the handshake was over at the hand-over.
  EXPECT_NE(g_dbus_connection_get_unique_name(handedOver), nullptr);
  // Asked for afterwards, it is handed over at once.
  GDBusConnection* askedLater = nullptr;
  sessionBus.whenConnected([&](GDBusConnection* connection) { askedLater = connection; });
  EXPECT_EQ(askedLater, handedOver);
}

TEST_F(SessionBusTest, WithNothingListeningSaysSoBeforeAnyHandshake) {
  PrivateSessionBus bus;
  useBusAt("unix:path=" + (bus.directory() / "no-such-bus").string());
  auto connecting = SessionBus::connect(application);
  ASSERT_FALSE(connecting);
  // The failure's reason has neither the program's name nor a line end, so both are added to
  // compare it with the full line.
  EXPECT_EQ("quillbar: " + connecting.failure().reason + "\n",
            std::string(kUnreachable) + "Could not connect: No such file or directory\n");
}

TEST_F(SessionBusTest, AHandshakeTheBusTurnsDownEndsTheApplicationWithOneLineAndStatusOne) {
  PrivateSessionBus bus;  // for its folder
  RefusingBusListener listener(bus.directory() / "refusing-bus");
  useBusAt(listener.address());
  CapturedStandardError errors;
  auto connecting = SessionBus::connect(application);
  ASSERT_TRUE(connecting) << "the socket itself connects";
  bool handedOver = false;
  connecting.value()->whenConnected([&](GDBusConnection*) { handedOver = true; });

  EXPECT_EQ(runApplication(5s), 1);
  EXPECT_FALSE(handedOver);
  // The pattern has to match the whole text and [^\n]+ cannot cross a line end, so a second line
  // of output would fail this.
  EXPECT_THAT(errors.text(), MatchesRegex(std::string(kUnreachable) + "[^\n]+\n"));
}

TEST_F(SessionBusTest, LeftOrDroppedDuringTheHandshakeNeitherHandsOverNorFails) {
  PrivateSessionBus bus;
  useBusAt(bus.address());
  CapturedStandardError errors;
  // Declared outside the block because both callbacks refer to it, and one called too late must
  // still find it alive.
  bool handedOver = false;
  {
    auto left = SessionBus::connect(application);
    ASSERT_TRUE(left);
    left.value()->whenConnected([&](GDBusConnection*) { handedOver = true; });
    left.value()->leave();
    auto dropped = SessionBus::connect(application);
    ASSERT_TRUE(dropped);
    dropped.value()->whenConnected([&](GDBusConnection*) { handedOver = true; });
  }
  // Both handshakes end on this loop, after their bus objects are gone.
  EXPECT_EQ(runApplication(500ms), -1);
  EXPECT_FALSE(handedOver);
  EXPECT_EQ(errors.text(), "");
}

}  // namespace
}  // namespace quillbar::testing
