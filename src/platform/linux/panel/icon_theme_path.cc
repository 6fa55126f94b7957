#include "platform/linux/panel/icon_theme_path.h"

#include <system_error>

namespace quillbar::platform::linux_desktop {
namespace {

// A host such as GTK reads index.theme to learn which of the theme's folders
// to search; without it the icon is not found by name.
bool holdsOurTheme(const std::filesystem::path& folder) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(folder / "hicolor/index.theme", ignored) &&
         std::filesystem::is_regular_file(folder / "hicolor/scalable/apps/quillbar.svg", ignored);
}

}  // namespace

std::filesystem::path iconThemeFromExecutableFolder() { return QUILLBAR_ICON_THEME_FROM_EXECUTABLE_FOLDER; }

std::string iconThemePath(const std::filesystem::path& executable) {
  if (executable.empty()) return {};
  const std::filesystem::path folder = (executable.parent_path() / iconThemeFromExecutableFolder()).lexically_normal();
  return holdsOurTheme(folder) ? folder.string() : std::string();
}

std::string runningIconThemePath() {
  std::error_code unreadable;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", unreadable);
  return unreadable ? std::string() : iconThemePath(executable);
}

}  // namespace quillbar::platform::linux_desktop
