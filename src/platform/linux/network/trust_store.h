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

// The bundle file that SSL_CERT_FILE names, as written; empty when the
// variable is unset or empty.
std::filesystem::path bundleNamedInEnvironment(const EnvironmentLookup& environment);

// What the distribution's OpenSSL is set up to trust: SSL_CERT_FILE and
// SSL_CERT_DIR when either names something that exists (each such one is
// used, the other is not; a list of directories is taken as it is);
// otherwise the hashed system directory where one exists, whose certificates
// OpenSSL reads one at a time as a handshake needs them; else the first of
// the distributions' bundle files that exists; else nothing.
TrustStore findTrustStore(const EnvironmentLookup& environment);

// What reading the store opens, for a confinement that must let it through.
// Only the distributions' own paths are granted beyond what is named: a
// file or directory of the user's opens nothing beside it.
struct TrustStoreReads {
  // Read whole, listing included, their links resolved: the hashed
  // directories as named; for the system one, the trees the distributions'
  // tools link it to; any of those trees that a named file or link leads
  // into.
  std::vector<std::filesystem::path> trees;
  // A distribution's bundle file, read by name at each handshake:
  // update-ca-certificates and update-ca-trust replace it, and the links to
  // it, by rename.
  std::vector<std::filesystem::path> replaceableFiles;
  // Any other bundle file, and the files that a named directory's links lead
  // to outside it: each as the file it resolves to now.
  std::vector<std::filesystem::path> namedFiles;
};

// A few system calls for the system's store, made once at start; one
// resolution per link for a directory of the user's.
TrustStoreReads trustStoreReads(const TrustStore& store);

}  // namespace quillbar::platform::linux_desktop
