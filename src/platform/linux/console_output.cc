#include "platform/linux/console_output.h"

#include <string>

#include "platform/linux/write_all.h"

namespace quillbar::platform::linux_desktop {

void ConsoleOutput::writeLine(std::string_view line) {
  // A line nobody reads is no reason to stop showing the price, and there is
  // nobody to tell.
  (void)writeAll(descriptor_, std::string(line) + "\n");
}

}  // namespace quillbar::platform::linux_desktop
