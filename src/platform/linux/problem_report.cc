/*
 * Builds the whole line in memory, then writes it to standard error until nothing is left or a
 * write fails.
 */
#include "platform/linux/problem_report.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillbar::platform::linux_desktop {

void reportProblem(std::string_view problem) {
  const std::string line = "quillbar: " + std::string(problem) + "\n";
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t written = write(STDERR_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    // Nobody to tell when standard error itself fails.
    if (written <= 0) return;
    // After a short write only the unwritten tail is tried again.
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace quillbar::platform::linux_desktop
