#pragma once

#include <string_view>

namespace quillbar::platform {

class StandardOutput {
 public:
  virtual ~StandardOutput() = default;

  // Writes the line and a line feed, flushed at once.
  virtual void writeLine(std::string_view line) = 0;
};

}  // namespace quillbar::platform
