#pragma once

#include <string_view>

namespace quillbar::platform::linux_desktop {

// Writes "quillbar: <problem>" as one line to standard error. The panel code
// reports every failed D-Bus step this way and keeps running.
void logPanelProblem(std::string_view problem);

}  // namespace quillbar::platform::linux_desktop
