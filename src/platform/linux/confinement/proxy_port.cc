#include "platform/linux/confinement/proxy_port.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/linux/confinement/tcp_port_number.h"

namespace quillbar::platform::linux_desktop {
namespace {

// libcurl's defaults, measured with libcurl 7.88: an http:// proxy without a
// port is reached on 1080, not 80.
constexpr std::uint16_t kDefaultHttpsProxyPort = 443;
constexpr std::uint16_t kDefaultOtherProxyPort = 1080;

std::string lowercase(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
  return lowered;
}

constexpr std::string_view kSchemeSeparator = "://";

// The port for a URL without one; nothing for a scheme that libcurl does not
// take for a proxy (it then connects nowhere).
std::optional<std::uint16_t> defaultPortForScheme(std::string_view url) {
  const auto schemeEnd = url.find(kSchemeSeparator);
  if (schemeEnd == std::string_view::npos) return kDefaultOtherProxyPort;
  const std::string scheme = lowercase(url.substr(0, schemeEnd));
  if (scheme == "https") return kDefaultHttpsProxyPort;
  constexpr std::array kOtherSchemes{"http", "socks4", "socks4a", "socks5", "socks5h"};
  if (std::find(kOtherSchemes.begin(), kOtherSchemes.end(), scheme) != kOtherSchemes.end())
    return kDefaultOtherProxyPort;
  return std::nullopt;
}

// The host and port part of a URL: no scheme, user, path, query or fragment.
std::string_view hostAndPort(std::string_view url) {
  if (const auto schemeEnd = url.find(kSchemeSeparator); schemeEnd != std::string_view::npos) {
    url.remove_prefix(schemeEnd + kSchemeSeparator.size());
  }
  url = url.substr(0, url.find_first_of("/?#"));
  if (const auto userEnd = url.find('@'); userEnd != std::string_view::npos) url.remove_prefix(userEnd + 1);
  return url;
}

// The text after the port colon; empty when the URL names no port.
std::optional<std::string_view> portText(std::string_view hostPort) {
  // A second '@' (an unescaped one in the password) makes libcurl refuse the URL.
  if (hostPort.find('@') != std::string_view::npos) return std::nullopt;
  if (hostPort.starts_with('[')) {
    const auto bracketEnd = hostPort.find(']');
    if (bracketEnd == std::string_view::npos) return std::nullopt;
    hostPort.remove_prefix(bracketEnd + 1);
    if (hostPort.empty()) return std::string_view{};
    if (!hostPort.starts_with(':')) return std::nullopt;
    return hostPort.substr(1);
  }
  const auto colon = hostPort.rfind(':');
  if (colon == std::string_view::npos) return std::string_view{};
  return hostPort.substr(colon + 1);
}

}  // namespace

std::optional<std::uint16_t> proxyPortFromUrl(std::string_view url) {
  const auto defaultPort = defaultPortForScheme(url);
  const auto text = portText(hostAndPort(url));
  if (!defaultPort || !text) return std::nullopt;
  // "host:" with nothing after the colon takes the default, as libcurl does.
  if (text->empty()) return defaultPort;
  return tcpPortNumber(*text);
}

std::optional<std::uint16_t> proxyPortFromEnvironment(const EnvironmentLookup& environment) {
  constexpr std::array kProxyVariables{"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  for (const char* name : kProxyVariables) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0') return proxyPortFromUrl(value);
  }
  return std::nullopt;
}

}  // namespace quillbar::platform::linux_desktop
