#include "platform/linux/problem_report.h"

#include <unistd.h>

#include <string>

#include "platform/linux/write_all.h"

namespace quillbar::platform::linux_desktop {

void reportProblem(std::string_view problem) {
  // Nobody to tell when standard error itself fails.
  (void)writeAll(STDERR_FILENO, "quillbar: " + std::string(problem) + "\n");
}

}  // namespace quillbar::platform::linux_desktop
