#pragma once

#include <chrono>
#include <functional>

namespace quillbar::testing {

// Runs the default GLib main context until done() holds; false when the
// time-out passes first. Loop code is tested this way, never with sleeps.
bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// For state only a call can read: checks, runs the main loop for the
// interval, and so on until check() holds; false after the time-out.
bool pollWithMainLoop(const std::function<bool()>& check, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(20));

// Runs the default main context for the whole duration: for checking that
// something does NOT happen within it.
void runMainLoopFor(std::chrono::milliseconds duration);

}  // namespace quillbar::testing
