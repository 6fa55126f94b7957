#pragma once

#include "platform/standard_output.h"

namespace quillbar::platform::linux_desktop {

// Standard output, flushed after every line so that a log collector sees
// each line when it happens.
class ConsoleOutput final : public StandardOutput {
 public:
  void writeLine(std::string_view line) override;
};

}  // namespace quillbar::platform::linux_desktop
