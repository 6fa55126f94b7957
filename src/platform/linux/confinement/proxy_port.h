#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/linux/environment_lookup.h"

namespace quillbar::platform::linux_desktop {

// The TCP port that libcurl connects to for a proxy URL such as
// "socks5h://user:pass@host:1080". Without a port libcurl takes 443 for
// https:// and 1080 for http://, socks4(a)://, socks5(h):// and no scheme.
// Nothing for another scheme (libcurl refuses it) or a port that is not a
// number from 1 to 65535.
std::optional<std::uint16_t> proxyPortFromUrl(std::string_view url);

// The port of the proxy that libcurl takes from the environment for an HTTPS
// transfer: the first set, non-empty one of https_proxy, HTTPS_PROXY,
// all_proxy, ALL_PROXY. Nothing when none is set.
std::optional<std::uint16_t> proxyPortFromEnvironment(const EnvironmentLookup& environment);

}  // namespace quillbar::platform::linux_desktop
