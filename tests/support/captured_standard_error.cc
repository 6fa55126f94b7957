/*
 * Points descriptor 2 at a temporary file and puts the old target back on destruction, so output
 * from C++ streams, C stdio and direct writes is all caught.
 */
#include "support/captured_standard_error.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace quillbar::testing {

CapturedStandardError::CapturedStandardError() {
  gchar* path = nullptr;
  int file = g_file_open_tmp("quillbar-stderr-XXXXXX", &path, nullptr);
  if (file < 0) throw std::runtime_error("cannot make a file for standard error");
  path_ = path;
  g_free(path);
  // Flushed before the switch, so that text buffered earlier goes to the old target and not into
  // the capture.
  std::cerr.flush();
  fflush(stderr);
  savedDescriptor_ = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
}

CapturedStandardError::~CapturedStandardError() {
  std::cerr.flush();
  fflush(stderr);
  dup2(savedDescriptor_, STDERR_FILENO);
  close(savedDescriptor_);
  unlink(path_.c_str());
}

std::string CapturedStandardError::text() const {
  std::cerr.flush();
  fflush(stderr);
  // Opened anew by path, so reading leaves the offset of the writing descriptor alone.
  std::ifstream file(path_);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace quillbar::testing
