#include "platform/linux/glib_slice_setting.h"

#if !GLIB_CHECK_VERSION(2, 76, 0)
namespace quillbar::platform::linux_desktop {

void turnGlibSliceOff() {
  // G_SLICE=always-malloc itself cannot be set from here: the C library
  // sets up the environment after this runs, from the one the process was
  // started with. g_slice_set_config only stores the setting, which GLib
  // takes as its default when it loads.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace quillbar::platform::linux_desktop
#endif
