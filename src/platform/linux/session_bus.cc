#include "platform/linux/session_bus.h"

#include <string>
#include <utility>

#include "platform/linux/caller_budget.h"

namespace quillbar::platform::linux_desktop {
namespace {

constexpr const char* kUnreachable = "no panel can show the price: cannot connect to the session bus: ";

void onClosed(GDBusConnection*, gboolean, GError*, gpointer application) {
  static_cast<MainLoopApplication*>(application)->fail("the session bus went away; the panel item is gone");
}

Failure unreachable(GError* error) {
  Failure failure{std::string(kUnreachable) + error->message};
  g_error_free(error);
  return failure;
}

// What g_bus_get_sync does before the handshake: the address the
// environment gives the session bus, and a connected socket to it.
Result<ObjectPointer<GIOStream>> openSocket() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) return unreachable(error);
  GIOStream* stream = g_dbus_address_get_stream_sync(address, nullptr, nullptr, &error);
  g_free(address);
  if (stream == nullptr) return unreachable(error);
  return ObjectPointer<GIOStream>(stream);
}

}  // namespace

Result<std::unique_ptr<SessionBus>> SessionBus::connect(MainLoopApplication& application) {
  Result<ObjectPointer<GIOStream>> socket = openSocket();
  if (!socket) return socket.failure();
  return std::unique_ptr<SessionBus>(new SessionBus(socket.value().get(), application));
}

SessionBus::SessionBus(GIOStream* stream, MainLoopApplication& application)
    : application_(application), handshake_(g_cancellable_new()) {
  // As g_bus_get_sync connects, but without waiting: GDBus runs the
  // handshake on a thread of GLib's pool and reports on this thread's loop.
  constexpr auto kFlags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  g_dbus_connection_new(stream, nullptr, kFlags, nullptr, handshake_.get(), &SessionBus::onHandshakeDone, this);
}

SessionBus::~SessionBus() {
  if (handshake_) g_cancellable_cancel(handshake_.get());
  if (connection_ && closedHandler_ != 0) g_signal_handler_disconnect(connection_.get(), closedHandler_);
  if (connection_ && budgetFilter_ != 0) g_dbus_connection_remove_filter(connection_.get(), budgetFilter_);
}

void SessionBus::onHandshakeDone(GObject*, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_finish(result, &error);
  if (connection != nullptr) {
    static_cast<SessionBus*>(self)->handshakeDone(connection);
    return;
  }
  // Given up by leave() or the destructor: the bus object may be gone.
  if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) static_cast<SessionBus*>(self)->fail(error->message);
  g_error_free(error);
}

void SessionBus::handshakeDone(GDBusConnection* connection) {
  handshake_.reset();
  connection_.reset(connection);
  budgetFilter_ = CallerBudget::install(connection);
  // Unlike g_bus_get's shared connection, this one raises no SIGTERM when
  // the bus goes, which would read as a Quit; "closed" says it instead.
  closedHandler_ = g_signal_connect(connection, "closed", G_CALLBACK(onClosed), &application_);
  std::vector<Connected> waiting = std::move(waiting_);
  waiting_.clear();
  for (const Connected& connected : waiting) connected(connection);
}

void SessionBus::fail(const char* why) {
  handshake_.reset();
  waiting_.clear();
  application_.fail(std::string(kUnreachable) + why);
}

void SessionBus::whenConnected(Connected connected) {
  if (connection_) {
    connected(connection_.get());
    return;
  }
  if (handshake_) waiting_.push_back(std::move(connected));
}

void SessionBus::leave() {
  waiting_.clear();
  if (handshake_) {
    g_cancellable_cancel(handshake_.get());
    handshake_.reset();
  }
  if (!connection_ || closedHandler_ == 0) return;
  g_signal_handler_disconnect(connection_.get(), closedHandler_);
  closedHandler_ = 0;
  // No flush: a peer that floods the bus can queue replies for minutes. The
  // menu gave its Quit reply up to its reply wait to go out before the
  // choice ran.
  g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

}  // namespace quillbar::platform::linux_desktop
