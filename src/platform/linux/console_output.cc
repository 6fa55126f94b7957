#include "platform/linux/console_output.h"

#include <cstdio>

namespace quillbar::platform::linux_desktop {

void ConsoleOutput::writeLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace quillbar::platform::linux_desktop
