/*
 * Runs a callback once an asynchronous flush of a D-Bus connection has ended, carrying the
 * function and its argument across the wait in a small heap record.
 */
#include "platform/linux/panel/replies_written.h"

#include <memory>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {
namespace {

struct Waiting {
  void (*done)(gpointer);
  gpointer data;
};

void onFlushed(GObject* connection, GAsyncResult* result, gpointer waiting) {
  // Owned before the error is looked at, so the record is freed on the cancelled path too, where
  // data may already be destroyed.
  std::unique_ptr<Waiting> owned(static_cast<Waiting*>(waiting));
  GError* error = nullptr;
  g_dbus_connection_flush_finish(G_DBUS_CONNECTION(connection), result, &error);
  ErrorPointer failure(error);
  if (failure && g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  owned->done(owned->data);
}

}  // namespace

void whenRepliesWritten(GDBusConnection* connection, GCancellable* cancellable, void (*done)(gpointer), gpointer data) {
  g_dbus_connection_flush(connection, cancellable, onFlushed, new Waiting{done, data});
}

}  // namespace quillbar::platform::linux_desktop
