#pragma once

#include <filesystem>
#include <string>

namespace quillbar::platform::linux_desktop {

// Where quillbar's icon theme lies from the folder its executable is in:
// ../share/quillbar/icons for the usual layout. The build puts a copy at the
// same place from the executables it builds, and installing puts it there
// from the installed one, so no absolute path of either is compiled in.
std::filesystem::path iconThemeFromExecutableFolder();

// The folder to give panels as IconThemePath: the one holding hicolor/, a
// complete icon theme (its index.theme and quillbar's icon), found from the
// executable's folder. Empty when it is not there, which leaves the lookup
// to the panel's own theme folders.
std::string iconThemePath(const std::filesystem::path& executable);

// iconThemePath of the running program.
std::string runningIconThemePath();

}  // namespace quillbar::platform::linux_desktop
