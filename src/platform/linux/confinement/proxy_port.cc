#include "platform/linux/confinement/proxy_port.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace quillbar::platform::linux_desktop {
namespace {

// libcurl's defaults, measured with libcurl 7.88: an http:// proxy without a
// port is reached on 1080, not 80.
constexpr std::uint16_t defaultHttpsProxyPort = 443;
constexpr std::uint16_t defaultOtherProxyPort = 1080;

std::string lowercase(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
  return lowered;
}

constexpr std::string_view schemeSeparator = "://";

// The port for a URL without one; nothing for a scheme that libcurl does not
// take for a proxy (it then connects nowhere).
std::optional<std::uint16_t> defaultPortForScheme(std::string_view url) {
  const auto schemeEnd = url.find(schemeSeparator);
  if (schemeEnd == std::string_view::npos) return defaultOtherProxyPort;
  const std::string scheme = lowercase(url.substr(0, schemeEnd));
  if (scheme == "https") return defaultHttpsProxyPort;
  constexpr std::array otherSchemes{"http", "socks4", "socks4a", "socks5", "socks5h"};
  if (std::find(otherSchemes.begin(), otherSchemes.end(), scheme) != otherSchemes.end()) return defaultOtherProxyPort;
  return std::nullopt;
}

// The host and port part of a URL: no scheme, user, path, query or fragment.
std::string_view hostAndPort(std::string_view url) {
  if (const auto schemeEnd = url.find(schemeSeparator); schemeEnd != std::string_view::npos) {
    url.remove_prefix(schemeEnd + schemeSeparator.size());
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

std::optional<std::uint16_t> parsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<std::uint16_t> proxyPortFromUrl(std::string_view url) {
  const auto defaultPort = defaultPortForScheme(url);
  const auto text = portText(hostAndPort(url));
  if (!defaultPort || !text) return std::nullopt;
  // "host:" with nothing after the colon takes the default, as libcurl does.
  if (text->empty()) return defaultPort;
  return parsePort(*text);
}

std::optional<std::uint16_t> proxyPortFromEnvironment(const EnvironmentLookup& environment) {
  constexpr std::array names{"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  for (const char* name : names) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0') return proxyPortFromUrl(value);
  }
  return std::nullopt;
}

}  // namespace quillbar::platform::linux_desktop
