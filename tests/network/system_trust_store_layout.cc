/*
 * Empties the CA stores inside overlays on construction; static helpers then put files and links
 * at the paths a test names.
 */
#include "network/system_trust_store_layout.h"

namespace quillbar::testing {
namespace {

namespace fs = std::filesystem;

// Every place a layout below keeps certificates, on any distribution.
const char* const kStoresOfEveryLayout[] = {
    "/etc/ssl/certs",       "/etc/ssl/ca-bundle.pem",     "/etc/pki",
    "/etc/ca-certificates", "/usr/share/ca-certificates", "/var/lib/ca-certificates",
};

}  // namespace

SystemTrustStoreLayout::SystemTrustStoreLayout() : overlays_({"/etc", "/usr/share", "/var/lib"}) {
  // Without the overlays these paths could be the machine's own, and the removal below would
  // delete its real certificates.
  if (!overlays_.error().empty()) return;
  for (const char* store : kStoresOfEveryLayout) fs::remove_all(store);
}

void SystemTrustStoreLayout::copyFile(const fs::path& path, const fs::path& source) {
  fs::create_directories(path.parent_path());
  fs::copy_file(source, path, fs::copy_options::overwrite_existing);
}

void SystemTrustStoreLayout::link(const fs::path& path, const fs::path& target) {
  fs::create_directories(path.parent_path());
  // The target is not resolved here: a relative one counts from the link's folder.
  fs::create_symlink(target, path);
}

}  // namespace quillbar::testing
