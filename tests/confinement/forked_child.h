#pragma once

#include <functional>
#include <string>

namespace quillbar::platform::linux_desktop {

// Runs body in a forked child, so that its confinement ends with it, and
// returns what went wrong there: body's own failure text, or that the child
// died or never finished (say, because a forbidden execve succeeded).
// Empty when every check in the child held.
std::string runInForkedChild(const std::function<std::string()>& body);

}  // namespace quillbar::platform::linux_desktop
