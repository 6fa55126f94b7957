#pragma once

#include <gio/gio.h>

#include <functional>

#include "platform/application.h"
#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

// Keeps the session at one quillbar item, however often it is started: the
// process that owns the application's id as a well-known name on the
// session bus is the one whose item goes into the panel. The bus gives the
// name to one connection at a time and frees it the moment that connection
// ends, by Quit, a crash or SIGKILL alike, so the next start finds it free.
// Asked for without queueing: a later start hears at once that it is
// taken, rather than waiting in line to inherit it.
class SingleInstance {
 public:
  using Owned = std::function<void()>;

  // Asks the bus for the name. Once it is this process's, `owned` runs on
  // the calling thread's loop. If another connection holds it, says so in
  // one line on standard error and terminates the application, which ends
  // with status 0: the item that runs is the one the user wanted. If the
  // bus cannot answer, says why and goes on as owner, since one item too
  // many is better than none.
  SingleInstance(GDBusConnection* connection, Application& application, Owned owned);
  // A question still open is given up: `owned` is not run.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  static void onRequestNameReply(GObject* connection, GAsyncResult* result, gpointer self);
  void answered(guint32 reply);

  Application& application_;
  Owned owned_;
  ObjectPointer<GCancellable> cancellable_;
};

}  // namespace quillbar::platform::linux_desktop
