#pragma once

#include "platform/standard_output.h"

namespace quillbar::platform::linux_desktop {

// The logic's output lines on a descriptor: standard output under the
// panel, standard error when standard output belongs to a text bar. Each line
// goes out at once with writeAll, so that a log collector sees it when it
// happens.
class ConsoleOutput final : public StandardOutput {
 public:
  explicit ConsoleOutput(int descriptor) : descriptor_(descriptor) {}

  void writeLine(std::string_view line) override;

 private:
  int descriptor_;
};

}  // namespace quillbar::platform::linux_desktop
