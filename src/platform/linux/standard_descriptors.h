#pragma once

#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// Opens /dev/null on each of descriptors 0, 1 and 2 that the parent left
// closed (some launchers do), so that no socket or file opened later takes
// its number: the bus's socket on 2 would receive standard error's lines,
// a request's on 1 a bar's. To be called before anything opens a
// descriptor. Fails when /dev/null cannot be opened, with the errno.
Done openClosedStandardDescriptors();

}  // namespace quillbar::platform::linux_desktop
