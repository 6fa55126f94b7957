#include <fcntl.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/process_threads.h"
#include "confinement/session_bus_daemon.h"
#include "confinement/temporary_tree.h"
#include "platform/linux/confinement/default_confinement_policy.h"
#include "support/case_name.h"

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

struct BusCase {
  const char* description;
  // The address the daemon listens at, in a fresh folder of the test's.
  std::string (*listenAddress)(const std::filesystem::path& folder);
};

const BusCase kBusCases[] = {
    {"PathSocket", [](const std::filesystem::path& folder) { return "unix:path=" + (folder / "bus").string(); }},
    // Abstract-socket scoping would refuse this one.
    {"AbstractSocket",
     [](const std::filesystem::path&) { return "unix:abstract=quillbar-confinement-" + std::to_string(getpid()); }},
    // Loopback only, on a port the kernel picks. The daemon writes the
    // cookies it authenticates with into HOME/.dbus-keyrings at the first
    // connection, which in a session the panel has made long before.
    {"TcpOnLoopback", [](const std::filesystem::path&) { return std::string("tcp:host=127.0.0.1,port=0"); }},
};

// The program's order: confined first, with the policy made for the bus
// address in its environment, then GDBus connects there.
class SessionBusConfinement : public ::testing::TestWithParam<BusCase> {
 protected:
  void SetUp() override {
    if (auto reason = missingLandlock(landlock_abi::kScoping, "the full default confinement")) GTEST_SKIP() << *reason;
    try {
      bus_.emplace(GetParam().listenAddress(folder_.root()), folder_.root());
    } catch (const std::exception& error) {
      GTEST_SKIP() << error.what();
    }
    ASSERT_EQ(runInForkedChild([&] {
                setenv("HOME", folder_.root().c_str(), 1);
                GDBusConnection* connection = nullptr;
                return callBus(connection);
              }),
              "")
        << "an unconfined first connection";
  }

  // With the bus's address and HOME in the environment, as quillbar has
  // them. extraReadable: for the test's own look at the process's threads.
  std::string confineForBus(const std::vector<std::filesystem::path>& extraReadable = {}) const {
    setenv("HOME", folder_.root().c_str(), 1);  // GDBus finds a tcp: bus's cookies there
    const std::string& address = bus_->address();
    const EnvironmentLookup environment = [&](const char* name) -> const char* {
      if (std::string_view(name) == "DBUS_SESSION_BUS_ADDRESS") return address.c_str();
      return std::getenv(name);
    };
    return confineCompletely(defaultConfinementPolicy(environment, 443, extraReadable));
  }

  // GetId answered on a new connection to the bus; "" when it was.
  std::string callBus(GDBusConnection*& connection) const {
    GError* error = nullptr;
    connection = g_dbus_connection_new_for_address_sync(
        bus_->address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection == nullptr) return std::string("connect after confinement: ") + takeMessage(error);
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) return std::string("GetId after confinement: ") + takeMessage(error);
    g_variant_unref(reply);
    return "";
  }

  static std::string takeMessage(GError* error) {
    std::string message = error->message;
    g_error_free(error);
    return message + "; ";
  }

  TemporaryTree folder_;
  std::optional<SessionBusDaemon> bus_;
};

TEST_P(SessionBusConfinement, TheBusConnectsAfterTheConfinement) {
  EXPECT_EQ(runInForkedChild([&] {
              GDBusConnection* connection = nullptr;
              const std::string confinement = confineForBus();  // before connecting, not in one expression
              return confinement + callBus(connection);
            }),
            "");
}

// Confined while it has one thread, the process confines every thread that
// GDBus, GLib's signal handling and its thread pool start afterwards.
TEST_P(SessionBusConfinement, EveryThreadStartedAfterwardsIsConfined) {
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = expectTrue("one thread at first", processThreads().size() == 1);
              // The confined process may read no /proc but this, to list its threads.
              failures += confineForBus({"/proc/self/task"});
              GDBusConnection* connection = nullptr;
              failures += callBus(connection);
              auto ignore = [](gpointer) { return G_SOURCE_REMOVE; };
              g_unix_signal_add(SIGTERM, ignore, nullptr);  // GLib's worker
              const std::filesystem::path forbidden = folder_.root() / "from-the-pool";
              GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
              g_task_set_task_data(task, const_cast<char*>(forbidden.c_str()), nullptr);
              g_task_run_in_thread_sync(task, [](GTask* self, gpointer, gpointer path, GCancellable*) {
                const int file = open(static_cast<const char*>(path), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
                g_task_return_int(self, file >= 0 ? 0 : errno);
              });
              failures += expectTrue("a thread of GLib's pool cannot create a file",
                                     g_task_propagate_int(task, nullptr) == EACCES);
              g_object_unref(task);

              const std::vector<ProcessThread> threads = processThreads();
              for (const char* name : {"gdbus", "gmain"}) {
                const auto named = [&](const ProcessThread& thread) { return thread.name == name; };
                failures += expectTrue(std::string("a thread named ") + name,
                                       std::any_of(threads.begin(), threads.end(), named));
              }
              const std::string left = threadsWithoutNoNewPrivileges(threads);
              failures += expectTrue("every thread confined, not " + left, left.empty());
              return failures;
            }),
            "");
}

INSTANTIATE_TEST_SUITE_P(BusAddresses, SessionBusConfinement, ::testing::ValuesIn(kBusCases), DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
