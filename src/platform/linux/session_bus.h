#pragma once

#include <gio/gio.h>

#include "platform/linux/main_loop_application.h"
#include "platform/linux/panel/glib_pointers.h"
#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// The session bus connection that the panel item is served on. Losing it
// ends the application with a failure, since the item goes with it.
class SessionBus {
 public:
  // The session bus of the environment, or why there is none.
  static Result<SessionBus> connect(MainLoopApplication& application);

  SessionBus(SessionBus&&) = default;
  SessionBus& operator=(SessionBus&&) = default;
  ~SessionBus();

  GDBusConnection* connection() const { return connection_.get(); }

  // Closes the connection: the bus drops every name quillbar owns at once,
  // and the watcher the item, whatever still holds the item's objects. After
  // this, the connection's end is no failure.
  void leave();

 private:
  SessionBus(GDBusConnection* connection, MainLoopApplication& application);

  ObjectPointer<GDBusConnection> connection_;
  gulong closedHandler_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
