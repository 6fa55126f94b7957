#include "platform/linux/network/trust_store.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

#include "platform/linux/path_within.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace fs = std::filesystem;

// Debian, Ubuntu and Arch hash theirs here; openSUSE's is a link to
// /var/lib/ca-certificates/pem. Fedora's is a link to /etc/pki/tls/certs,
// which holds bundles and no hash links, so it does not count.
constexpr std::string_view kSystemDirectory = "/etc/ssl/certs";

// Where the distributions' tools keep the certificates that the system
// directory's links lead to (Debian's update-ca-certificates, p11-kit's
// extraction on Arch, openSUSE and Fedora). Allowed whole, rather than by
// following hundreds of links at start.
constexpr std::array<std::string_view, 5> kSystemDirectoryLinkTargets = {
    "/usr/share/ca-certificates", "/usr/local/share/ca-certificates", "/etc/ca-certificates",
    "/etc/pki/ca-trust",          "/var/lib/ca-certificates",
};

constexpr std::array<std::string_view, 4> kBundleFiles = {
    "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu, Arch
    "/etc/pki/tls/certs/ca-bundle.crt",                   // Fedora, RHEL
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // newer Fedora, where it is alone
    "/etc/ssl/ca-bundle.pem",                             // openSUSE
};

// The paths of a list written as PATH is, as OpenSSL takes SSL_CERT_DIR.
std::vector<fs::path> listedPaths(std::string_view list) {
  std::vector<fs::path> paths;
  while (!list.empty()) {
    const std::size_t colon = std::min(list.find(':'), list.size());
    if (colon > 0) paths.emplace_back(list.substr(0, colon));
    list.remove_prefix(std::min(colon + 1, list.size()));
  }
  return paths;
}

// The value of a variable, if something it names exists: OpenSSL passes
// over what is missing too. An empty variable counts as unset.
fs::path existingStorePath(const char* value, bool isList) {
  if (value == nullptr) return {};
  for (const fs::path& path : isList ? listedPaths(value) : std::vector<fs::path>{value}) {
    std::error_code error;
    if (fs::exists(path, error)) return fs::path(value);
  }
  return {};
}

// OpenSSL's names in a hashed directory: eight hex digits, a dot, a number.
bool isHashName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot != 8 || name.size() == dot + 1) return false;
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  return std::all_of(name.begin(), name.begin() + dot, hex) && std::all_of(name.begin() + dot + 1, name.end(), digit);
}

bool isHashedDirectory(const fs::path& directory) {
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    if (isHashName(entry->path().filename().native())) return true;
  }
  return false;
}

bool isFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path target = fs::canonical(path, error);
  return error ? fs::path() : target;
}

void addOnce(std::vector<fs::path>& paths, fs::path path) {
  if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
}

// The distributions' tree that holds the resolved path, if any.
fs::path distributionTreeHolding(const fs::path& path) {
  if (isWithin(path, fs::path(kSystemDirectory))) return fs::path(kSystemDirectory);
  for (std::string_view tree : kSystemDirectoryLinkTargets) {
    if (isWithin(path, fs::path(tree))) return fs::path(tree);
  }
  return {};
}

// A file that the user named, or that a link of theirs leads to: within a
// distribution's tree, that tree, where its tools replace files by rename;
// elsewhere the file alone.
void addNamedFile(TrustStoreReads& reads, const fs::path& file) {
  const fs::path target = resolved(file);
  if (target.empty()) return;
  if (const fs::path tree = distributionTreeHolding(target); !tree.empty()) {
    addOnce(reads.trees, tree);
  } else {
    addOnce(reads.namedFiles, target);
  }
}

// Where the directory's links lead outside it, resolved at start.
void addLinkTargets(TrustStoreReads& reads, const fs::path& directory, const fs::path& resolvedDirectory) {
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code notALink;
    if (!entry->is_symlink(notALink)) continue;
    const fs::path target = resolved(entry->path());
    if (!target.empty() && !isWithin(target, resolvedDirectory)) addNamedFile(reads, target);
  }
}

}  // namespace

fs::path bundleNamedInEnvironment(const EnvironmentLookup& environment) {
  const char* value = environment("SSL_CERT_FILE");
  return value == nullptr ? fs::path() : fs::path(value);
}

TrustStore findTrustStore(const EnvironmentLookup& environment) {
  TrustStore fromUser{existingStorePath(bundleNamedInEnvironment(environment).c_str(), false),
                      existingStorePath(environment("SSL_CERT_DIR"), true)};
  if (!fromUser.empty()) return fromUser;
  if (isHashedDirectory(fs::path(kSystemDirectory))) return {{}, fs::path(kSystemDirectory)};
  for (std::string_view bundle : kBundleFiles) {
    if (isFile(fs::path(bundle))) return {fs::path(bundle), {}};
  }
  return {};
}

TrustStoreReads trustStoreReads(const TrustStore& store) {
  TrustStoreReads reads;
  if (std::find(kBundleFiles.begin(), kBundleFiles.end(), store.bundleFile.native()) != kBundleFiles.end()) {
    reads.replaceableFiles.push_back(store.bundleFile);
  } else if (!store.bundleFile.empty()) {
    addNamedFile(reads, store.bundleFile);
  }
  const fs::path systemDirectory = resolved(fs::path(kSystemDirectory));
  for (const fs::path& directory : listedPaths(store.hashedDirectory.c_str())) {
    const fs::path resolvedDirectory = resolved(directory);
    if (resolvedDirectory.empty()) continue;
    addOnce(reads.trees, resolvedDirectory);
    if (resolvedDirectory == systemDirectory) {
      for (std::string_view tree : kSystemDirectoryLinkTargets) addOnce(reads.trees, fs::path(tree));
    } else {
      addLinkTargets(reads, directory, resolvedDirectory);
    }
  }
  return reads;
}

}  // namespace quillbar::platform::linux_desktop
