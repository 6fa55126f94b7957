#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

namespace quillbar::testing {

// As editors, resolved, NetworkManager and update-ca-certificates write a
// file: a new one beside it, renamed over it (or into place).
inline void replaceFile(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path beside = path.string() + ".new";
  std::ofstream(beside) << content;
  std::filesystem::rename(beside, path);
}

inline void replaceFileWithCopy(const std::filesystem::path& path, const std::filesystem::path& source) {
  const std::filesystem::path beside = path.string() + ".new";
  std::filesystem::copy_file(source, beside, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::rename(beside, path);
}

// As timedatectl re-points /etc/localtime: a new link renamed over the old one.
inline void repointLink(const std::filesystem::path& path, const std::filesystem::path& target) {
  const std::filesystem::path beside = path.string() + ".new";
  std::filesystem::create_symlink(target, beside);
  std::filesystem::rename(beside, path);
}

}  // namespace quillbar::testing
