/*
 * Runs a dbus-daemon in a temporary folder and, on request, a watcher program that talks to it.
 * The constructor starts the daemon and parses the address and pid it prints; connect() and
 * prepareLauncher() rely on that address, and startWatcher() uses both. Teardown goes in reverse
 * order: the watcher, the daemon, then the folder that holds the socket.
 */
#include "support/private_session_bus.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <sstream>
#include <stdexcept>

#include "support/run_main_loop_until.h"

namespace quillbar::testing {
namespace {

using platform::linux_desktop::ObjectPointer;

constexpr char kWatcherProgram[] = QUILLBAR_PANEL_WATCHER;
constexpr char kWatcherBusName[] = "org.kde.StatusNotifierWatcher";

std::filesystem::path makeTemporaryDirectory() {
  GError* error = nullptr;
  gchar* path = g_dir_make_tmp("quillbar-bus-XXXXXX", &error);
  if (path == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot make a temporary folder: " + message);
  }
  std::filesystem::path directory = path;
  g_free(path);
  return directory;
}

// Takes over the error: its text is copied into the message before it is freed, so callers must
// not touch it afterwards.
[[noreturn]] void throwError(const std::string& what, GError* error) {
  std::string message = what + ": " + error->message;
  g_error_free(error);
  throw std::runtime_error(message);
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() : directory_(makeTemporaryDirectory()) {
  // The forked daemon then becomes this process's child, so that the
  // destructor can wait for its end (pid 1 need not reap it).
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  ObjectPointer<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE));
  // address_ is still empty at this point, so the daemon gets the private folders but no
  // DBUS_SESSION_BUS_ADDRESS from here.
  prepareLauncher(launcher.get());
  // The socket goes into the temporary folder too, so nothing is left behind.
  std::string listen = "--address=unix:dir=" + directory_.string();
  // The 1 in both print options is descriptor 1, the standard output that the launcher pipes back
  // to this process.
  const gchar* argv[] = {"dbus-daemon",   "--session",    "--fork", "--print-address=1",
                         "--print-pid=1", listen.c_str(), nullptr};
  GError* error = nullptr;
  ObjectPointer<GSubprocess> daemon(g_subprocess_launcher_spawnv(launcher.get(), argv, &error));
  if (!daemon) throwError("cannot start dbus-daemon", error);
  gchar* output = nullptr;
  // The forking parent prints the address and pid, then exits.
  if (!g_subprocess_communicate_utf8(daemon.get(), nullptr, nullptr, &output, nullptr, &error)) {
    throwError("cannot read dbus-daemon's address", error);
  }
  std::istringstream lines(output == nullptr ? "" : output);
  g_free(output);
  // The address is on the first line and the pid on the second: "unix:path=/tmp/x" followed by
  // "4242" sets address_ to the former and daemonPid_ to 4242. A missing or unreadable pid leaves
  // 0, which the check below refuses.
  std::getline(lines, address_);
  lines >> daemonPid_;
  if (address_.empty() || daemonPid_ <= 0) throw std::runtime_error("dbus-daemon printed no address and pid");
}

PrivateSessionBus::~PrivateSessionBus() {
  stopWatcher();
  // The pid must be positive, since kill() with 0 would signal this process's whole group. The
  // wait comes before the folder is removed, so the daemon is no longer using it.
  if (daemonPid_ > 0 && kill(daemonPid_, SIGTERM) == 0) waitpid(daemonPid_, nullptr, 0);
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

ObjectPointer<GDBusConnection> PrivateSessionBus::connect() const {
  GError* error = nullptr;
  // The message bus flag makes GDBus say Hello to the daemon and obtain a unique name, without
  // which a bus daemon will not route messages.
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(address_.c_str(), flags, nullptr, nullptr, &error);
  if (connection == nullptr) throwError("cannot connect to the private bus", error);
  return ObjectPointer<GDBusConnection>(connection);
}

void PrivateSessionBus::prepareLauncher(GSubprocessLauncher* launcher) const {
  g_subprocess_launcher_setenv(launcher, "HOME", directory_.c_str(), TRUE);
  g_subprocess_launcher_setenv(launcher, "XDG_RUNTIME_DIR", directory_.c_str(), TRUE);
  if (!address_.empty()) g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
  g_subprocess_launcher_unsetenv(launcher, "DISPLAY");
  g_subprocess_launcher_unsetenv(launcher, "WAYLAND_DISPLAY");
  // GTK programs such as the watcher would otherwise start an accessibility bus.
  g_subprocess_launcher_setenv(launcher, "NO_AT_BRIDGE", "1", TRUE);
}

bool PrivateSessionBus::startWatcher(std::chrono::milliseconds timeout) {
  // Ends an earlier watcher first, so this object runs one at a time.
  stopWatcher();
  ObjectPointer<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE));
  prepareLauncher(launcher.get());
  const gchar* argv[] = {kWatcherProgram, nullptr};
  GError* error = nullptr;
  watcher_.reset(g_subprocess_launcher_spawnv(launcher.get(), argv, &error));
  if (!watcher_) throwError("cannot start the watcher", error);

  // The watch also reports an owner that already exists, so a watcher that takes the name before
  // this connection is ready is still noticed. The callback that sets owned is delivered by the
  // main loop below.
  ObjectPointer<GDBusConnection> observer = connect();
  bool owned = false;
  guint watch = g_bus_watch_name_on_connection(
      observer.get(), kWatcherBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; }, nullptr,
      &owned, nullptr);
  bool appeared = runMainLoopUntil([&] { return owned; }, timeout);
  // The callback writes to the local variable owned, so the watch has to end before this function
  // returns.
  g_bus_unwatch_name(watch);
  return appeared;
}

void PrivateSessionBus::stopWatcher() {
  // Having no watcher is fine, which lets startWatcher() and the destructor call this without
  // checking.
  if (!watcher_) return;
  g_subprocess_force_exit(watcher_.get());
  g_subprocess_wait(watcher_.get(), nullptr, nullptr);
  watcher_.reset();
}

}  // namespace quillbar::testing
