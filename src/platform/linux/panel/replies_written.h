#pragma once

#include <gio/gio.h>

namespace quillbar::platform::linux_desktop {

// Calls done(data) on the thread's main loop once the bus has taken every
// message sent on the connection so far, or once writing them failed, which
// is the bus going away and its owner's to report. Never once cancellable
// is cancelled: that is the caller going.
void whenRepliesWritten(GDBusConnection* connection, GCancellable* cancellable, void (*done)(gpointer), gpointer data);

}  // namespace quillbar::platform::linux_desktop
