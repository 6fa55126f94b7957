#pragma once

#include <filesystem>
#include <string_view>

namespace quillbar::platform::linux_desktop {

// A fresh directory under /tmp, removed with everything in it at the end.
class TemporaryTree {
 public:
  TemporaryTree();
  ~TemporaryTree();
  TemporaryTree(const TemporaryTree&) = delete;
  TemporaryTree& operator=(const TemporaryTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Writes a file (and its directories) beneath the root; returns its path.
  std::filesystem::path addFile(const std::filesystem::path& relative, std::string_view content) const;

 private:
  std::filesystem::path root_;
};

}  // namespace quillbar::platform::linux_desktop
