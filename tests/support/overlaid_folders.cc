/*
 * Mounts one tmpfs as scratch space, then an overlay over each root with its changes kept there.
 * The first mount that fails stores its error and stops, and the destructor undoes what was
 * mounted until then.
 */
#include "support/overlaid_folders.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillbar::testing {
namespace {

namespace fs = std::filesystem;

std::string systemError(const std::string& step) { return step + ": " + std::strerror(errno); }

}  // namespace

OverlaidFolders::OverlaidFolders(const std::vector<fs::path>& roots) {
  char name[] = "/tmp/quillbar-overlays.XXXXXX";
  if (mkdtemp(name) == nullptr) {
    error_ = systemError("mkdtemp");
    return;
  }
  scratch_ = name;
  if (mount("tmpfs", name, "tmpfs", 0, "mode=0700") != 0) {
    error_ = systemError("a tmpfs for the overlays");
    return;
  }
  for (const fs::path& root : roots) {
    // Without relative_path, joining an absolute root would replace scratch_ altogether. For
    // /usr/share the layer is usr/share inside the scratch folder.
    const fs::path layer = scratch_ / root.relative_path();
    fs::create_directories(layer / "upper");
    fs::create_directories(layer / "work");
    const std::string options = "lowerdir=" + root.string() + ",upperdir=" + (layer / "upper").string() +
                                ",workdir=" + (layer / "work").string();
    if (mount("overlay", root.c_str(), "overlay", 0, options.c_str()) != 0) {
      error_ = systemError("an overlay on " + root.string());
      return;
    }
    overlaid_.push_back(root);
  }
}

OverlaidFolders::~OverlaidFolders() {
  // Undone in reverse order, the overlays before the tmpfs that holds their layers. MNT_DETACH
  // lets this work even while files there are open.
  for (auto root = overlaid_.rbegin(); root != overlaid_.rend(); ++root) umount2(root->c_str(), MNT_DETACH);
  if (!scratch_.empty()) {
    umount2(scratch_.c_str(), MNT_DETACH);
    fs::remove(scratch_);
  }
}

}  // namespace quillbar::testing
