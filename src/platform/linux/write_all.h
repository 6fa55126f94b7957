#pragma once

#include <string_view>

#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// Writes all of the bytes to the descriptor, in as few writes as the kernel
// takes (one for a line into a pipe, so lines from several writers never
// interleave), again after a signal interrupts. A failure carries errno
// (EPIPE when the reader has closed its end) and its text, for the owner to
// say what it could not write.
Done writeAll(int descriptor, std::string_view bytes);

}  // namespace quillbar::platform::linux_desktop
