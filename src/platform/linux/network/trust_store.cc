#include "platform/linux/network/trust_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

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

// What the variable names, if it is set and something of it exists:
// OpenSSL passes over what is missing too. An empty variable counts as unset.
fs::path fromEnvironment(const EnvironmentLookup& environment, const char* name, bool isList) {
  const char* value = environment(name);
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

// Every entry's name, until `visit` says it has seen enough. A few dozen
// entries a read, not readdir()'s whole batch: a system directory holds
// hundreds, and a hash name is usually among the first.
template <typename Visit>
void forEachEntry(const fs::path& directory, Visit visit) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  alignas(dirent64) std::array<char, 2048> entries;
  bool more = true;
  while (more) {
    const long length = syscall(SYS_getdents64, descriptor, entries.data(), entries.size());
    if (length <= 0) break;
    for (long offset = 0; more && offset < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries.data() + offset);
      more = visit(std::string_view(entry->d_name));
      offset += entry->d_reclen;
    }
  }
  close(descriptor);
}

bool isHashedDirectory(const fs::path& directory) {
  bool hashed = false;
  forEachEntry(directory, [&](std::string_view name) {
    hashed = isHashName(name);
    return !hashed;
  });
  return hashed;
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

// The directories that the directory's links lead to, and where links to
// links beside them lead. One readlink per entry and a resolution per
// distinct directory: the system directory has hundreds of links into a few.
void addLinkedDirectories(std::vector<fs::path>& paths, const fs::path& directory) {
  std::vector<fs::path> linkedDirectories;
  forEachEntry(directory, [&](std::string_view name) {
    std::array<char, 4096> target;
    const fs::path entry = directory / name;
    const ssize_t length = readlink(entry.c_str(), target.data(), target.size());
    if (length > 0 && static_cast<std::size_t>(length) < target.size()) {
      const fs::path linked(std::string_view(target.data(), static_cast<std::size_t>(length)));
      // A link to a link beside it is followed when that one is visited.
      if (linked.has_parent_path()) addOnce(linkedDirectories, (directory / linked).parent_path());
    }
    return true;
  });
  for (const fs::path& linked : linkedDirectories) {
    addOnce(paths, resolved(linked));
  }
}

}  // namespace

TrustStore findTrustStore(const EnvironmentLookup& environment) {
  TrustStore fromUser{fromEnvironment(environment, "SSL_CERT_FILE", false),
                      fromEnvironment(environment, "SSL_CERT_DIR", true)};
  if (!fromUser.empty()) return fromUser;
  if (isHashedDirectory(fs::path(kSystemDirectory))) return {{}, fs::path(kSystemDirectory)};
  for (std::string_view bundle : kBundleFiles) {
    if (isFile(fs::path(bundle))) return {fs::path(bundle), {}};
  }
  return {};
}

TrustStoreReads trustStoreReads(const TrustStore& store) {
  TrustStoreReads reads;
  if (!store.bundleFile.empty()) reads.replaceableFiles.push_back(store.bundleFile);
  for (const fs::path& directory : listedPaths(store.hashedDirectory.native())) {
    addOnce(reads.trees, resolved(directory));
    if (directory == kSystemDirectory) {
      for (std::string_view tree : kSystemDirectoryLinkTargets) addOnce(reads.trees, fs::path(tree));
    } else {
      addLinkedDirectories(reads.trees, directory);
    }
  }
  return reads;
}

}  // namespace quillbar::platform::linux_desktop
