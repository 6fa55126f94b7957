#pragma once

namespace quillbar::platform::linux_desktop {

// GLib before 2.76 keeps freed small blocks in its slice allocator for the
// life of the process: after a flood of bus calls quillbar would hold the
// flood's memory for good. Handed to malloc instead, they are
// given back. GLib fixes the setting as it is loaded, in its constructor,
// so this must run before any library's constructor: from the program's
// .preinit_array. G_SLICE in the environment still has the last word.
void turnGlibSliceOff();

}  // namespace quillbar::platform::linux_desktop
