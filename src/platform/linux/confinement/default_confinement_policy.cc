#include "platform/linux/confinement/default_confinement_policy.h"

#include <algorithm>

#include "platform/linux/confinement/bus_address_needs.h"
#include "platform/linux/confinement/proxy_port.h"
#include "platform/linux/network/trust_store.h"

namespace quillbar::platform::linux_desktop {
namespace {

// OpenSSL's configuration; the trust store comes from trustStoreReadPaths().
const char* const kTlsConfiguration[] = {
    "/etc/ssl/openssl.cnf",
    "/usr/lib/ssl",
};

// What getaddrinfo and the time functions read.
const char* const kNameServiceAndTimeFiles[] = {
    "/etc/hosts",    "/etc/resolv.conf", "/etc/nsswitch.conf", "/etc/gai.conf",       "/etc/host.conf",
    "/etc/services", "/etc/localtime",   "/etc/timezone",      "/usr/share/zoneinfo",
};

// Shared libraries that may be opened late (NSS modules, GIO modules, gconv),
// the loader's cache that finds them, and ICU's data.
const char* const kLibraryDirectories[] = {
    "/usr/lib", "/lib", "/usr/lib64", "/lib64", "/usr/local/lib", "/etc/ld.so.cache", "/usr/share/icu",
};

void addPaths(ConfinementPolicy& policy, const auto& paths) {
  for (const char* path : paths) policy.readOnlyBeneath.emplace_back(path);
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
  for (const auto& file : needs.readableFiles) policy.readOnlyBeneath.push_back(file);
  // GDBus looks up the DBUS_COOKIE_SHA1 cookie of a TCP bus there.
  const char* home = environment("HOME");
  if (!needs.tcpPorts.empty() && home != nullptr && *home == '/') {
    policy.readOnlyBeneath.push_back(std::filesystem::path(home) / ".dbus-keyrings");
  }
  policy.abstractUnixSocketsReachable = needs.abstractUnixSocket;
}

}  // namespace

ConfinementPolicy defaultConfinementPolicy(const EnvironmentLookup& environment, std::uint16_t apiPort,
                                           const std::vector<std::filesystem::path>& extraReadable) {
  ConfinementPolicy policy;
  addPaths(policy, kTlsConfiguration);
  // The store the HTTPS client finds from the same environment, through its links.
  for (auto& path : trustStoreReadPaths(findTrustStore(environment))) {
    policy.readOnlyBeneath.push_back(std::move(path));
  }
  addPaths(policy, kNameServiceAndTimeFiles);
  addPaths(policy, kLibraryDirectories);
  policy.readOnlyBeneath.insert(policy.readOnlyBeneath.end(), extraReadable.begin(), extraReadable.end());
  addPort(policy, apiPort);
  addPort(policy, kDomainNameServicePort);
  if (const auto proxyPort = proxyPortFromEnvironment(environment)) addPort(policy, *proxyPort);
  addSessionBusNeeds(policy, environment);
  return policy;
}

}  // namespace quillbar::platform::linux_desktop
