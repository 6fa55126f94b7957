#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/confinement/confinement_policy.h"
#include "platform/linux/environment_lookup.h"

namespace quillbar::platform::linux_desktop {

// The DNS port, for the resolver's fallback to TCP.
inline constexpr std::uint16_t kDomainNameServicePort = 53;

// quillbar's policy from its first instruction on: read the CA store that
// the HTTPS client finds from the same environment (findTrustStore), the
// name-service, resolver and time-zone files (however they are replaced
// while the process runs), the zone file that TZ names, the shared
// libraries (for NSS modules and other late dlopen) and the extra paths
// given; connect to the API's port, DNS over TCP, the proxy that the
// environment names for libcurl, and whatever the session bus address in
// the environment needs. A file the environment names is granted alone.
ConfinementPolicy defaultConfinementPolicy(const EnvironmentLookup& environment, std::uint16_t apiPort,
                                           const std::vector<std::filesystem::path>& extraReadable = {});

// One line for each file that SSL_CERT_FILE or TZ names by path and that
// cannot be read: OpenSSL and the C library would pass over it without a
// word (the other store, UTC).
std::vector<std::string> unreadableNamedFiles(const EnvironmentLookup& environment);

}  // namespace quillbar::platform::linux_desktop
