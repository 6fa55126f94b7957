#pragma once

#include <filesystem>
#include <vector>

namespace quillbar::platform::linux_desktop {

// The directories, resolved, that hold the file and each symbolic link on
// the way to it: /etc/resolv.conf -> ../run/systemd/resolve/stub-resolv.conf
// gives /etc and /run/systemd/resolve. Granting these rather than the file
// lets a file that is replaced by rename, moved into place or re-pointed
// within them be read again. A missing file still gives the directory that
// would hold it; a directory that is missing gives nothing.
std::vector<std::filesystem::path> directoriesAlongLinks(const std::filesystem::path& file);

}  // namespace quillbar::platform::linux_desktop
