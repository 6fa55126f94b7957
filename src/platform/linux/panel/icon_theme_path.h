#pragma once

#include <filesystem>
#include <string>

namespace quillbar::platform::linux_desktop {

// The icon folder (the parent of hicolor/) that holds quillbar's icon: the
// installed share/icons beside the executable's bin/ when it is there, else
// the source tree's data/icons; empty when neither has it, leaving the
// lookup to the panel's own theme folders.
std::string iconThemePath(const std::filesystem::path& executable, const std::filesystem::path& sourceTreeIcons);

// iconThemePath for the running program and the source tree it was built from.
std::string runningIconThemePath();

}  // namespace quillbar::platform::linux_desktop
