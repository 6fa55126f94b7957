#include "platform/linux/session_bus.h"

#include <string>

namespace quillbar::platform::linux_desktop {
namespace {

void onClosed(GDBusConnection*, gboolean, GError*, gpointer application) {
  static_cast<MainLoopApplication*>(application)->fail("the session bus went away; the panel item is gone");
}

}  // namespace

Result<SessionBus> SessionBus::connect(MainLoopApplication& application) {
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (connection == nullptr) {
    Failure failure{std::string("no panel can show the price: cannot connect to the session bus: ") + error->message};
    g_error_free(error);
    return failure;
  }
  return SessionBus(connection, application);
}

SessionBus::SessionBus(GDBusConnection* connection, MainLoopApplication& application) : connection_(connection) {
  // GDBus would raise SIGTERM when the bus goes, which reads as a Quit.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  closedHandler_ = g_signal_connect(connection, "closed", G_CALLBACK(onClosed), &application);
}

SessionBus::~SessionBus() {
  if (connection_ && closedHandler_ != 0) g_signal_handler_disconnect(connection_.get(), closedHandler_);
}

void SessionBus::leave() {
  if (!connection_ || closedHandler_ == 0) return;
  g_signal_handler_disconnect(connection_.get(), closedHandler_);
  closedHandler_ = 0;
  // Replies already given go out first: the panel that sent Quit hears back.
  g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
  g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

}  // namespace quillbar::platform::linux_desktop
