#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/linux/confinement/confinement_policy.h"
#include "platform/linux/environment_lookup.h"

namespace quillbar::platform::linux_desktop {

// The DNS port, for the resolver's fallback to TCP.
inline constexpr std::uint16_t domainNameServicePort = 53;

// quillbar's policy once it has started: read the CA store that the HTTPS
// client finds from the same environment (findTrustStore), the name-service,
// resolver and time-zone files, the shared libraries (for NSS modules and
// other late dlopen) and its own data directory; connect to the API's port,
// DNS over TCP and the proxy that the environment names for libcurl.
ConfinementPolicy defaultConfinementPolicy(const EnvironmentLookup& environment, std::uint16_t apiPort,
                                           const std::filesystem::path& dataDirectory);

}  // namespace quillbar::platform::linux_desktop
