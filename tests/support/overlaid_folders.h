#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillbar::testing {

// Folders of the system made writable for this process's mount namespace
// alone: each becomes an overlay whose changes go to a tmpfs of its own and
// are gone with this object. Only the test and what it starts see them.
class OverlaidFolders {
 public:
  explicit OverlaidFolders(const std::vector<std::filesystem::path>& roots);
  OverlaidFolders(const OverlaidFolders&) = delete;
  OverlaidFolders& operator=(const OverlaidFolders&) = delete;
  ~OverlaidFolders();

  // Why the overlays could not be made; empty when they were.
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path scratch_;
  std::vector<std::filesystem::path> overlaid_;
  std::string error_;
};

}  // namespace quillbar::testing
