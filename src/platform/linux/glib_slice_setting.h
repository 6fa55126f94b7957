#pragma once

#include <glib.h>

namespace quillbar::platform::linux_desktop {

// GLib before 2.76 keeps freed small blocks in its slice allocator for the
// life of the process: after a large bus message quillbar would hold its
// memory for good, which no heap trim gives back (docs/performance.md has
// the figures). Handed to malloc instead, they are given back. GLib fixes the setting as it is
// loaded, in its constructor, so this must run before any library's
// constructor: from the program's .preinit_array. From 2.76 the slice
// allocator is malloc, and there is nothing to set.
#if !GLIB_CHECK_VERSION(2, 76, 0)
void turnGlibSliceOff();
#endif

}  // namespace quillbar::platform::linux_desktop
