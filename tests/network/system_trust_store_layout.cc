#include "network/system_trust_store_layout.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillbar::testing {
namespace {

namespace fs = std::filesystem;

const char* const kOverlaidRoots[] = {"/etc", "/usr/share", "/var/lib"};

// Every place a layout below keeps certificates, on any distribution.
const char* const kStoresOfEveryLayout[] = {
    "/etc/ssl/certs",       "/etc/ssl/ca-bundle.pem",     "/etc/pki",
    "/etc/ca-certificates", "/usr/share/ca-certificates", "/var/lib/ca-certificates",
};

std::string systemError(const std::string& step) { return step + ": " + std::strerror(errno); }

}  // namespace

SystemTrustStoreLayout::SystemTrustStoreLayout() {
  char name[] = "/tmp/quillbar-trust-store.XXXXXX";
  if (mkdtemp(name) == nullptr) {
    error_ = systemError("mkdtemp");
    return;
  }
  scratch_ = name;
  if (mount("tmpfs", name, "tmpfs", 0, "mode=0700") != 0) {
    error_ = systemError("a tmpfs for the overlays");
    return;
  }
  for (const char* root : kOverlaidRoots) {
    const fs::path layer = scratch_ / fs::path(root).relative_path();
    fs::create_directories(layer / "upper");
    fs::create_directories(layer / "work");
    const std::string options = "lowerdir=" + std::string(root) + ",upperdir=" + (layer / "upper").string() +
                                ",workdir=" + (layer / "work").string();
    if (mount("overlay", root, "overlay", 0, options.c_str()) != 0) {
      error_ = systemError(std::string("an overlay on ") + root);
      return;
    }
    overlaid_.emplace_back(root);
  }
  for (const char* store : kStoresOfEveryLayout) fs::remove_all(store);
}

SystemTrustStoreLayout::~SystemTrustStoreLayout() {
  for (auto root = overlaid_.rbegin(); root != overlaid_.rend(); ++root) umount2(root->c_str(), MNT_DETACH);
  if (!scratch_.empty()) {
    umount2(scratch_.c_str(), MNT_DETACH);
    fs::remove(scratch_);
  }
}

void SystemTrustStoreLayout::copyFile(const fs::path& path, const fs::path& source) {
  fs::create_directories(path.parent_path());
  fs::copy_file(source, path, fs::copy_options::overwrite_existing);
}

void SystemTrustStoreLayout::link(const fs::path& path, const fs::path& target) {
  fs::create_directories(path.parent_path());
  fs::create_symlink(target, path);
}

}  // namespace quillbar::testing
