#include "platform/linux/confinement/directories_along_links.h"

#include <algorithm>
#include <system_error>

namespace quillbar::platform::linux_desktop {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMostLinksFollowed = 40;

bool isEntryName(const fs::path& name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

std::vector<fs::path> directoriesAlongLinks(const fs::path& file) {
  std::vector<fs::path> directories;
  std::error_code error;
  fs::path current = fs::absolute(file, error);
  for (int links = 0; !error && links <= kMostLinksFollowed && isEntryName(current.filename()); ++links) {
    // Links among the directories themselves are resolved here.
    const fs::path holder = fs::canonical(current.parent_path(), error);
    if (error) break;
    if (std::find(directories.begin(), directories.end(), holder) == directories.end()) directories.push_back(holder);
    // Not a link, or missing: the chain ends.
    const fs::path target = fs::read_symlink(holder / current.filename(), error);
    current = target.is_absolute() ? target : holder / target;
  }
  return directories;
}

}  // namespace quillbar::platform::linux_desktop
