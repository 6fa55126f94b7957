#pragma once

#include <algorithm>
#include <filesystem>

namespace quillbar::platform::linux_desktop {

// Whether the path is the tree or lies beneath it, compared by components
// as written: resolve both first where links matter.
inline bool isWithin(const std::filesystem::path& path, const std::filesystem::path& tree) {
  return std::mismatch(tree.begin(), tree.end(), path.begin(), path.end()).first == tree.end();
}

}  // namespace quillbar::platform::linux_desktop
