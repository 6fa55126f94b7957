/*
 * Runs one trim at a time through two stages: a low-priority timer, then a wait for the replies
 * written so far. A request made during either stage is dropped, as the pending trim stands for
 * it.
 */
#include "platform/linux/panel/heap_trim.h"

#include <malloc.h>

#include "platform/linux/panel/replies_written.h"

namespace quillbar::platform::linux_desktop {

namespace {
constexpr guint kTrimDelaySeconds = 1;
}  // namespace

HeapTrim::HeapTrim(GDBusConnection* connection) : connection_(G_DBUS_CONNECTION(g_object_ref(connection))) {}

// The wait was handed a raw pointer to this object, so it is cancelled here.
HeapTrim::~HeapTrim() { g_cancellable_cancel(cancellable_.get()); }

void HeapTrim::scheduleTrim() {
  if (trimDue_ || waitingForReplies_) return;
  trimDue_ = attachSource(g_timeout_source_new_seconds(kTrimDelaySeconds), context_.get(), onTrimDue, this);
  // After the calls, the timers and the fetch.
  g_source_set_priority(trimDue_.get(), G_PRIORITY_LOW);
}

gboolean HeapTrim::onTrimDue(gpointer trim) {
  auto* self = static_cast<HeapTrim*>(trim);
  self->trimDue_.reset();
  // Set before the wait starts, so that scheduleTrim stays blocked once the timer is gone.
  self->waitingForReplies_ = true;
  whenRepliesWritten(self->connection_.get(), self->cancellable_.get(), onRepliesWritten, self);
  return G_SOURCE_REMOVE;
}

void HeapTrim::onRepliesWritten(gpointer trim) {
  static_cast<HeapTrim*>(trim)->waitingForReplies_ = false;
  malloc_trim(0);
}

}  // namespace quillbar::platform::linux_desktop
