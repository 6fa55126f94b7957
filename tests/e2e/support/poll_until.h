#pragma once

#include <chrono>
#include <functional>

namespace quillbar::testing {

// Runs the main loop until the condition holds, asking it again every few
// milliseconds: for conditions read from another process (a label over the
// bus), which no event of this loop announces. False on the time-out.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace quillbar::testing
