#pragma once

#include <gio/gio.h>

#include "platform/linux/owned_glib_source.h"
#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

// Gives the memory a burst of bus calls freed back to the system, on the
// main loop of the thread that creates it. A flood of calls leaves the heap
// full of free chunks between live ones, which malloc keeps for the process
// unless asked to give them back; the replies of the burst are freed only
// once the bus has taken them, so the trim waits for that too.
class HeapTrim {
 public:
  explicit HeapTrim(GDBusConnection* connection);
  ~HeapTrim();
  HeapTrim(const HeapTrim&) = delete;
  HeapTrim& operator=(const HeapTrim&) = delete;

  // After a call or an update: a trim follows a second later, once the
  // replies so far are written; one at a time.
  void scheduleTrim();

 private:
  static gboolean onTrimDue(gpointer trim);
  static void onRepliesWritten(gpointer trim);

  ObjectPointer<GDBusConnection> connection_;
  MainContextPointer context_ = threadDefaultContext();
  ObjectPointer<GCancellable> cancellable_{g_cancellable_new()};
  OwnedGlibSource trimDue_;
  bool waitingForReplies_ = false;
};

}  // namespace quillbar::platform::linux_desktop
