#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/linux/main_loop_application.h"
#include "platform/linux/panel/glib_pointers.h"
#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// The session bus connection that the panel item is served on. A handshake
// that fails, or losing the connection, ends the application with a
// failure, since the item goes with it.
//
// The bus's socket is opened at once, so that a session without a bus is
// known before anything else starts. The bus's own handshake (authentication
// and Hello, round trips to the bus daemon) then runs on a GLib worker
// thread while the main loop goes on: the first request does not wait for
// it.
//
// Every caller on the connection has its calls bounded (CallerBudget) from
// the end of the handshake.
class SessionBus {
 public:
  using Connected = std::function<void(GDBusConnection*)>;

  // The session bus of the environment, its handshake under way; or why
  // there is none.
  static Result<std::unique_ptr<SessionBus>> connect(MainLoopApplication& application);

  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // The connection once the handshake is done; null before.
  GDBusConnection* connection() const { return connection_.get(); }
  // Runs `connected` on the main loop once the handshake is done, or at
  // once if it is. Never, if the handshake fails.
  void whenConnected(Connected connected);

  // Closes the connection: the bus drops every name quillbar owns at once,
  // and the watcher the item, whatever still holds the item's objects. After
  // this, the connection's end is no failure; a handshake still under way is
  // given up.
  void leave();

 private:
  SessionBus(GIOStream* stream, MainLoopApplication& application);

  static void onHandshakeDone(GObject* source, GAsyncResult* result, gpointer self);
  void handshakeDone(GDBusConnection* connection);
  void fail(const char* why);

  MainLoopApplication& application_;
  ObjectPointer<GCancellable> handshake_;
  ObjectPointer<GDBusConnection> connection_;
  std::vector<Connected> waiting_;
  gulong closedHandler_ = 0;
  guint budgetFilter_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
