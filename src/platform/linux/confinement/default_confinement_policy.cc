#include "platform/linux/confinement/default_confinement_policy.h"

#include <algorithm>

#include "platform/linux/confinement/proxy_port.h"
#include "platform/linux/network/trust_store.h"

namespace quillbar::platform::linux_desktop {
namespace {

// OpenSSL's configuration; the trust store comes from trustStoreReadPaths().
const char* const tlsConfiguration[] = {
    "/etc/ssl/openssl.cnf",
    "/usr/lib/ssl",
};

// What getaddrinfo and the time functions read.
const char* const nameServiceAndTimeFiles[] = {
    "/etc/hosts",    "/etc/resolv.conf", "/etc/nsswitch.conf", "/etc/gai.conf",       "/etc/host.conf",
    "/etc/services", "/etc/localtime",   "/etc/timezone",      "/usr/share/zoneinfo",
};

// Shared libraries that may be opened late (NSS modules, GIO modules, gconv),
// the loader's cache that finds them, and ICU's data.
const char* const libraryDirectories[] = {
    "/usr/lib", "/lib", "/usr/lib64", "/lib64", "/usr/local/lib", "/etc/ld.so.cache", "/usr/share/icu",
};

void addPaths(ConfinementPolicy& policy, const auto& paths) {
  for (const char* path : paths) policy.readOnlyBeneath.emplace_back(path);
}

void addPort(ConfinementPolicy& policy, std::uint16_t port) {
  auto& ports = policy.allowedConnectPorts;
  if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
}

}  // namespace

ConfinementPolicy defaultConfinementPolicy(const EnvironmentLookup& environment, std::uint16_t apiPort,
                                           const std::filesystem::path& dataDirectory) {
  ConfinementPolicy policy;
  addPaths(policy, tlsConfiguration);
  // The store the HTTPS client finds from the same environment, through its links.
  for (auto& path : trustStoreReadPaths(findTrustStore(environment))) {
    policy.readOnlyBeneath.push_back(std::move(path));
  }
  addPaths(policy, nameServiceAndTimeFiles);
  addPaths(policy, libraryDirectories);
  if (!dataDirectory.empty()) policy.readOnlyBeneath.push_back(dataDirectory);
  addPort(policy, apiPort);
  addPort(policy, domainNameServicePort);
  if (const auto proxyPort = proxyPortFromEnvironment(environment)) addPort(policy, *proxyPort);
  return policy;
}

}  // namespace quillbar::platform::linux_desktop
