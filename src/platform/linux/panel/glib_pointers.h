#pragma once

#include <gio/gio.h>

#include <memory>

#include "platform/linux/owned_glib_source.h"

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

template <typename T>
using ObjectPointer = std::unique_ptr<T, ObjectUnref>;
using VariantPointer = std::unique_ptr<GVariant, VariantUnref>;
using ErrorPointer = std::unique_ptr<GError, ErrorFree>;

// Takes over the one reference the caller holds, floating or not.
inline VariantPointer adoptVariant(GVariant* variant) {
  return VariantPointer(variant == nullptr ? nullptr : g_variant_take_ref(variant));
}

}  // namespace quillbar::platform::linux_desktop
