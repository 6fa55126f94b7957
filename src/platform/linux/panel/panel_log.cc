#include "platform/linux/panel/panel_log.h"

#include <iostream>
#include <string>

namespace quillbar::platform::linux_desktop {

void logPanelProblem(std::string_view problem) {
  // One write, so that lines from several sources do not interleave.
  std::cerr << ("quillbar: " + std::string(problem) + "\n") << std::flush;
}

}  // namespace quillbar::platform::linux_desktop
