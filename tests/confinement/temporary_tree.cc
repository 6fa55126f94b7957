/*
 * Makes a uniquely named directory under /tmp for one object's lifetime, and files in it on
 * request.
 */
#include "confinement/temporary_tree.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace quillbar::platform::linux_desktop {

TemporaryTree::TemporaryTree() {
  std::string pattern = "/tmp/quillbar-confinement-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

TemporaryTree::~TemporaryTree() {
  std::error_code ignored;
  // The error_code form reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TemporaryTree::addFile(const std::filesystem::path& relative, std::string_view content) const {
  const auto path = root_ / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << content;
  return path;
}

}  // namespace quillbar::platform::linux_desktop
