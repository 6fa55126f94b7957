#pragma once

#include <string>

namespace quillbar::testing {

// Sends standard error to a temporary file for its lifetime, so that a test
// can read what was written so far, even while the main loop runs.
class CapturedStandardError {
 public:
  CapturedStandardError();
  ~CapturedStandardError();
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  std::string text() const;

 private:
  int savedDescriptor_;
  std::string path_;
};

}  // namespace quillbar::testing
