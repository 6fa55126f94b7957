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

// Attaches a new source (taking over its one reference) with a callback.
inline OwnedGlibSource attachSource(GSource* source, GMainContext* context, GSourceFunc callback, gpointer data) {
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, context);
  return OwnedGlibSource(source);
}

}  // namespace quillbar::platform::linux_desktop
