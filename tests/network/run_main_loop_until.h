#pragma once

#include <chrono>
#include <functional>

namespace quillbar::testing {

// Iterates the default GLib main context until done() holds or the limit
// passes; false on the time-out. done() is checked after every iteration.
bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Iterates the default main context for the whole duration, so that anything
// due meanwhile happens.
void runMainLoopFor(std::chrono::milliseconds duration);

}  // namespace quillbar::testing
