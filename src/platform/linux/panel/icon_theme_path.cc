#include "platform/linux/panel/icon_theme_path.h"

#include <system_error>

namespace quillbar::platform::linux_desktop {
namespace {

bool holdsOurIcon(const std::filesystem::path& folder) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(folder / "hicolor/scalable/apps/quillbar.svg", ignored);
}

}  // namespace

std::string iconThemePath(const std::filesystem::path& executable, const std::filesystem::path& sourceTreeIcons) {
  if (!executable.empty()) {
    std::filesystem::path installed = (executable.parent_path() / ".." / "share" / "icons").lexically_normal();
    if (holdsOurIcon(installed)) return installed.string();
  }
  if (holdsOurIcon(sourceTreeIcons)) return sourceTreeIcons.string();
  return {};
}

std::string runningIconThemePath() {
  std::error_code unreadable;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", unreadable);
  return iconThemePath(unreadable ? std::filesystem::path() : executable, QUILLBAR_SOURCE_ICONS_DIR);
}

}  // namespace quillbar::platform::linux_desktop
