#include "platform/linux/confinement/default_confinement_policy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/linux/confinement/bus_address_needs.h"
#include "platform/linux/confinement/proxy_port.h"
#include "platform/linux/confinement/tz_zone_file.h"
#include "platform/linux/network/trust_store.h"
#include "platform/linux/path_within.h"

namespace quillbar::platform::linux_desktop {
namespace {

// OpenSSL's links to its configuration and to the system's store; the
// store itself comes from trustStoreReads().
const char* const kTlsConfiguration[] = {"/usr/lib/ssl"};

// What getaddrinfo, the time functions, OpenSSL and the loader read by
// name, and what NetworkManager, resolved, timedatectl, ldconfig and
// package upgrades replace by rename while quillbar runs. Landlock grants no
// narrower than the directory that holds a file, and for these that is
// /etc: so every file beneath /etc that the user may read anyway can be
// read, by name only; nothing beneath /etc can be listed but the CA
// store's trees.
const char* const kReplaceableSystemFiles[] = {
    "/etc/hosts",    "/etc/resolv.conf", "/etc/nsswitch.conf", "/etc/gai.conf",        "/etc/host.conf",
    "/etc/services", "/etc/localtime",   "/etc/timezone",      "/etc/ssl/openssl.cnf", "/etc/ld.so.cache",
};

// Where /etc/localtime may be re-pointed to, whole.
constexpr const char* kSystemZoneDirectory = "/usr/share/zoneinfo";

// Shared libraries that may be opened late (NSS modules, GIO modules, gconv),
// and ICU's data.
const char* const kLibraryDirectories[] = {
    "/usr/lib", "/lib", "/usr/lib64", "/lib64", "/usr/local/lib", "/usr/share/icu",
};

void addPaths(std::vector<std::filesystem::path>& list, const auto& paths) {
  for (const char* path : paths) list.emplace_back(path);
}

void addPort(ConfinementPolicy& policy, std::uint16_t port) {
  auto& ports = policy.allowedConnectPorts;
  if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
}

// The session bus is connected after the confinement, to whatever address
// the environment names.
void addSessionBusNeeds(ConfinementPolicy& policy, const EnvironmentLookup& environment) {
  const char* address = environment("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr) return;  // GDBus then takes $XDG_RUNTIME_DIR/bus, a unix:path= socket
  const BusAddressNeeds needs = busAddressNeeds(address);
  for (const auto port : needs.tcpPorts) addPort(policy, port);
  for (const auto& file : needs.readableFiles) policy.namedFiles.push_back(file);
  // GDBus looks up the DBUS_COOKIE_SHA1 cookie of a TCP bus there.
  const char* home = environment("HOME");
  if (!needs.tcpPorts.empty() && home != nullptr && *home == '/') {
    policy.readOnlyBeneath.push_back(std::filesystem::path(home) / ".dbus-keyrings");
  }
  policy.abstractUnixSocketsReachable = needs.abstractUnixSocket;
}

// The zone file that TZ names, unless the system's zoneinfo, granted whole,
// holds it. One missing at start is not granted: a rule needs the file.
void addTzZoneFile(ConfinementPolicy& policy, const EnvironmentLookup& environment) {
  const TzZoneFile zone = tzZoneFile(environment);
  std::error_code missing;
  const std::filesystem::path file = std::filesystem::canonical(zone.path, missing);
  if (!missing && !isWithin(file, kSystemZoneDirectory)) policy.namedFiles.push_back(file);
}

// Why the file cannot be read, or nothing.
std::optional<std::string> unreadable(const std::filesystem::path& file) {
  const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  int error = descriptor < 0 ? errno : 0;
  struct stat status = {};
  if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) error = EISDIR;
  if (descriptor >= 0) close(descriptor);
  if (error == 0) return std::nullopt;
  return std::strerror(error);
}

}  // namespace

ConfinementPolicy defaultConfinementPolicy(const EnvironmentLookup& environment, std::uint16_t apiPort,
                                           const std::vector<std::filesystem::path>& extraReadable) {
  ConfinementPolicy policy;
  // The store the HTTPS client finds from the same environment.
  TrustStoreReads trustStore = trustStoreReads(findTrustStore(environment));
  policy.readOnlyBeneath = std::move(trustStore.trees);
  policy.replaceableFiles = std::move(trustStore.replaceableFiles);
  policy.namedFiles = std::move(trustStore.namedFiles);
  addPaths(policy.readOnlyBeneath, kTlsConfiguration);
  addPaths(policy.replaceableFiles, kReplaceableSystemFiles);
  policy.readOnlyBeneath.emplace_back(kSystemZoneDirectory);
  addTzZoneFile(policy, environment);
  addPaths(policy.readOnlyBeneath, kLibraryDirectories);
  policy.readOnlyBeneath.insert(policy.readOnlyBeneath.end(), extraReadable.begin(), extraReadable.end());
  addPort(policy, apiPort);
  addPort(policy, kDomainNameServicePort);
  if (const auto proxyPort = proxyPortFromEnvironment(environment)) addPort(policy, *proxyPort);
  addSessionBusNeeds(policy, environment);
  return policy;
}

std::vector<std::string> unreadableNamedFiles(const EnvironmentLookup& environment) {
  std::vector<std::string> lines;
  const auto check = [&](const char* variable, const std::filesystem::path& file) {
    if (file.empty()) return;
    if (const auto reason = unreadable(file)) {
      lines.push_back(std::string(variable) + " names " + file.string() + ", which cannot be read: " + *reason);
    }
  };
  check("SSL_CERT_FILE", bundleNamedInEnvironment(environment));
  if (const TzZoneFile zone = tzZoneFile(environment); zone.givenAsPath) check("TZ", zone.path);
  return lines;
}

}  // namespace quillbar::platform::linux_desktop
