#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/overlaid_folders.h"

namespace quillbar::testing {

// A distribution's CA store, laid out where that distribution keeps it, in
// place of this machine's: /etc, /usr/share and /var/lib become overlays
// that only this process's mount namespace sees, with every CA store of
// every layout removed from them. Whatever is laid out then is all there is.
class SystemTrustStoreLayout {
 public:
  SystemTrustStoreLayout();

  // Why the overlays could not be made; empty when they were.
  const std::string& error() const { return overlays_.error(); }

  // A copy of `source` at `path`, its folders made.
  static void copyFile(const std::filesystem::path& path, const std::filesystem::path& source);
  // A symbolic link at `path` to `target` as written, its folders made.
  static void link(const std::filesystem::path& path, const std::filesystem::path& target);

 private:
  OverlaidFolders overlays_;
};

}  // namespace quillbar::testing
