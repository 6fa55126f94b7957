#pragma once

#include <gio/gio.h>

#include <memory>

// Owning pointers for GLib's reference-counted types.
namespace quillbar::platform::linux_desktop {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct MainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};

template <typename T>
using ObjectPointer = std::unique_ptr<T, ObjectUnref>;
using VariantPointer = std::unique_ptr<GVariant, VariantUnref>;
using ErrorPointer = std::unique_ptr<GError, ErrorFree>;
using MainContextPointer = std::unique_ptr<GMainContext, MainContextUnref>;

// The main context of the calling thread, where GDBus dispatches the calls
// to objects it exports: what such an object schedules belongs there too.
inline MainContextPointer threadDefaultContext() { return MainContextPointer(g_main_context_ref_thread_default()); }

// Takes over the one reference the caller holds, floating or not.
inline VariantPointer adoptVariant(GVariant* variant) {
  return VariantPointer(variant == nullptr ? nullptr : g_variant_take_ref(variant));
}

}  // namespace quillbar::platform::linux_desktop
