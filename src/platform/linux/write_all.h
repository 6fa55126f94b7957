#pragma once

#include <string_view>

#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// Writes all of the bytes to the descriptor, in as few writes as the kernel
// takes, again after a signal interrupts: one write() call at first, which
// a pipe keeps whole up to PIPE_BUF bytes, so that a short line of another
// writer never cuts into it. A failure carries errno
// (EPIPE when the reader has closed its end) and its text, for the owner to
// say what it could not write.
Done writeAll(int descriptor, std::string_view bytes);

}  // namespace quillbar::platform::linux_desktop
