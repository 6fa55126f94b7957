#pragma once

#include <string_view>

namespace quillbar::platform::linux_desktop {

// Writes "quillbar: <problem>" as one line to standard error with writeAll.
// The only writer of standard error in the Linux platform.
void reportProblem(std::string_view problem);

}  // namespace quillbar::platform::linux_desktop
