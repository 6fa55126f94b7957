#pragma once

#include <filesystem>
#include <vector>

#include "platform/linux/environment_lookup.h"

namespace quillbar::platform::linux_desktop {

// Where the TLS client finds the certificates it trusts: a bundle file of
// PEM certificates, a hashed directory (`openssl rehash`), both, or neither.
// An empty path is none.
struct TrustStore {
  std::filesystem::path bundleFile;
  std::filesystem::path hashedDirectory;

  bool empty() const { return bundleFile.empty() && hashedDirectory.empty(); }
};

// What the distribution's OpenSSL is set up to trust: SSL_CERT_FILE and
// SSL_CERT_DIR when either names something that exists (each such one is
// used, the other is not; a list of directories is taken as it is);
// otherwise the hashed system directory where one exists, whose certificates
// OpenSSL reads one at a time as a handshake needs them; else the first of
// the distributions' bundle files that exists; else nothing.
TrustStore findTrustStore(const EnvironmentLookup& environment);

// What reading the store opens.
struct TrustStoreReads {
  // Read as they are, their links resolved: the hashed directory, and where
  // its links lead: for the system directory, the trees the distributions'
  // tools link it to; for another, every directory its links lead to.
  std::vector<std::filesystem::path> trees;
  // The bundle file as named, at each handshake: update-ca-certificates and
  // update-ca-trust replace it, and the links to it, by rename.
  std::vector<std::filesystem::path> replaceableFiles;
};

// For a confinement that must let the reading through; cheap enough for the
// start (tens of microseconds).
TrustStoreReads trustStoreReads(const TrustStore& store);

}  // namespace quillbar::platform::linux_desktop
