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
struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};

template <typename T>
using ObjectPointer = std::unique_ptr<T, ObjectUnref>;
using VariantPointer = std::unique_ptr<GVariant, VariantUnref>;
using ErrorPointer = std::unique_ptr<GError, ErrorFree>;
using NodeInfoPointer = std::unique_ptr<GDBusNodeInfo, NodeInfoUnref>;

// Takes over the one reference the caller holds, floating or not.
inline VariantPointer adoptVariant(GVariant* variant) {
  return VariantPointer(variant == nullptr ? nullptr : g_variant_take_ref(variant));
}

}  // namespace quillbar::platform::linux_desktop
