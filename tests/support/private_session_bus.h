#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::testing {

// A dbus-daemon of the test's own, with HOME and XDG_RUNTIME_DIR in a fresh
// temporary folder (services it starts inherit them), and optionally the real
// panel watcher (ayatana-indicator-application) on it. The destructor ends
// every process it started, waits for their end and removes the folder.
// It makes the test process a child subreaper, so that the forked daemon is
// its child.
class PrivateSessionBus {
 public:
  // Throws std::runtime_error when the daemon cannot be started.
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }
  // HOME and XDG_RUNTIME_DIR of everything started on this bus.
  const std::filesystem::path& directory() const { return directory_; }
  // A new connection to the bus; throws std::runtime_error on failure.
  platform::linux_desktop::ObjectPointer<GDBusConnection> connect() const;
  // Sets up a launcher so that what it starts uses this bus, with HOME and
  // XDG_RUNTIME_DIR as above and no display.
  void prepareLauncher(GSubprocessLauncher* launcher) const;

  // Starts the real watcher and runs the main loop until it owns
  // org.kde.StatusNotifierWatcher; false when it did not within the time-out.
  bool startWatcher(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Kills the watcher, as a crashing panel would go, and waits for its end.
  void stopWatcher();

 private:
  std::filesystem::path directory_;
  std::string address_;
  pid_t daemonPid_ = 0;
  platform::linux_desktop::ObjectPointer<GSubprocess> watcher_;
};

}  // namespace quillbar::testing
