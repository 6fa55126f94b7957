#pragma once

#include <glib.h>

#include <memory>

namespace quillbar::platform::linux_desktop {

struct GlibSourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};

// A source attached to a main context; dropping it detaches it. Dropping it
// from inside its own dispatch is safe: GLib holds a reference until the
// dispatch returns.
using OwnedGlibSource = std::unique_ptr<GSource, GlibSourceDestroy>;

struct MainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using MainContextPointer = std::unique_ptr<GMainContext, MainContextUnref>;

// The one way quillbar picks a main context: each object takes its thread's
// default when it is made, and attaches every source of its own there. That
// is where the thread's loop runs, and where GDBus dispatches the calls to
// the objects it exports.
inline MainContextPointer threadDefaultContext() { return MainContextPointer(g_main_context_ref_thread_default()); }

// Attaches a new source (taking over its one reference) with a callback.
inline OwnedGlibSource attachSource(GSource* source, GMainContext* context, GSourceFunc callback, gpointer data) {
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, context);
  return OwnedGlibSource(source);
}

}  // namespace quillbar::platform::linux_desktop
