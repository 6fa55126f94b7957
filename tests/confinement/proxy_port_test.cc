#include "platform/linux/confinement/proxy_port.h"
#include "support/case_name.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <map>
#include <optional>
#include <string>

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

struct ProxyUrlCase {
  const char* description;
  const char* url;
  std::optional<std::uint16_t> port;
};

// Defaults as libcurl 7.88 has them, measured: 1080 also for http://.
const ProxyUrlCase kProxyUrlCases[] = {
    {"HttpWithPort", "http://127.0.0.1:3128", 3128},
    {"HttpWithPortAndSlash", "http://127.0.0.1:3128/", 3128},
    {"HttpWithPathQueryAndFragment", "http://127.0.0.1:3128/path?query#fragment", 3128},
    {"HttpWithoutPort", "http://127.0.0.1", 1080},
    {"HttpWithAnEmptyPort", "http://127.0.0.1:", 1080},
    {"UppercaseHttp", "HTTP://127.0.0.1", 1080},
    {"HttpsWithoutPort", "https://127.0.0.1", 443},
    {"UppercaseHttpsWithPort", "HTTPS://127.0.0.1:8443", 8443},
    {"Socks4", "socks4://127.0.0.1", 1080},
    {"Socks4a", "socks4a://127.0.0.1", 1080},
    {"Socks5", "socks5://127.0.0.1", 1080},
    {"Socks5hWithPort", "socks5h://127.0.0.1:9050", 9050},
    {"NoScheme", "127.0.0.1", 1080},
    {"NoSchemeWithPort", "127.0.0.1:3129", 3129},
    {"WithUserAndPassword", "http://user:secret@127.0.0.1:3130", 3130},
    {"UnescapedAtInThePassword", "socks5h://user:p@ss@127.0.0.1", std::nullopt},
    {"Ipv6WithPort", "http://[::1]:3131", 3131},
    {"Ipv6WithoutPort", "http://[::1]", 1080},
    {"PortWithALeadingZero", "http://127.0.0.1:08080", 8080},
    {"HighestPort", "http://127.0.0.1:65535", 65535},
    {"PortTooHigh", "http://127.0.0.1:65536", std::nullopt},
    {"PortZero", "http://127.0.0.1:0", std::nullopt},
    {"PortNotANumber", "http://127.0.0.1:abc", std::nullopt},
    {"NegativePort", "http://127.0.0.1:-1", std::nullopt},
    {"UnclosedIpv6Bracket", "http://[::1", std::nullopt},
    {"SchemeLibcurlRefuses", "ftp://127.0.0.1", std::nullopt},
};

class ProxyUrl : public ::testing::TestWithParam<ProxyUrlCase> {};

TEST_P(ProxyUrl, GivesThePortLibcurlConnectsTo) { EXPECT_EQ(proxyPortFromUrl(GetParam().url), GetParam().port); }

// The port that libcurl itself would connect to through the proxy: the
// socket callback records the address and refuses, so nothing is sent.
std::optional<std::uint16_t> portLibcurlTries(const char* proxy) {
  CURL* handle = curl_easy_init();
  std::optional<std::uint16_t> port;
  const auto recordPort = +[](void* data, curlsocktype, curl_sockaddr* address) -> curl_socket_t {
    const auto& inet = reinterpret_cast<const sockaddr_in&>(address->addr);  // port sits alike in v4 and v6
    *static_cast<std::optional<std::uint16_t>*>(data) = ntohs(inet.sin_port);
    return CURL_SOCKET_BAD;
  };
  curl_easy_setopt(handle, CURLOPT_URL, "https://127.0.0.2:9/");
  curl_easy_setopt(handle, CURLOPT_PROXY, proxy);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, recordPort);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &port);
  curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return port;
}

INSTANTIATE_TEST_SUITE_P(Urls, ProxyUrl, ::testing::ValuesIn(kProxyUrlCases), DescribedCaseName{});

TEST(ProxyUrlTable, AgreesWithTheInstalledLibcurl) {
  for (const auto& [description, url, port] : kProxyUrlCases) {
    // libcurl does connect to port 0, where nothing listens; no rule allows it.
    if (std::string_view(url).ends_with(":0")) continue;
    EXPECT_EQ(portLibcurlTries(url), port) << url;
  }
}

struct ProxyEnvironmentCase {
  const char* description;
  std::map<std::string, std::string> variables;
  std::optional<std::uint16_t> port;
};

class ProxyEnvironment : public ::testing::TestWithParam<ProxyEnvironmentCase> {};

TEST_P(ProxyEnvironment, TakesTheVariableLibcurlTakes) {
  const auto& variables = GetParam().variables;
  const EnvironmentLookup lookup = [&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(proxyPortFromEnvironment(lookup), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, ProxyEnvironment,
    ::testing::Values(
        ProxyEnvironmentCase{"none", {}, std::nullopt},
        ProxyEnvironmentCase{
            "lowercase before uppercase", {{"https_proxy", "http://p:3001"}, {"HTTPS_PROXY", "http://p:3002"}}, 3001},
        ProxyEnvironmentCase{"an empty one is skipped", {{"https_proxy", ""}, {"HTTPS_PROXY", "http://p:3002"}}, 3002},
        ProxyEnvironmentCase{
            "https before all", {{"HTTPS_PROXY", "http://p:3002"}, {"all_proxy", "socks5://p:3003"}}, 3002},
        ProxyEnvironmentCase{
            "all_proxy before ALL_PROXY", {{"all_proxy", "socks5://p"}, {"ALL_PROXY", "socks5://p:3004"}}, 1080},
        ProxyEnvironmentCase{"ALL_PROXY last", {{"ALL_PROXY", "https://p"}}, 443},
        ProxyEnvironmentCase{"http_proxy is for http:// only", {{"http_proxy", "http://p:3005"}}, std::nullopt},
        ProxyEnvironmentCase{"a bad port names nothing", {{"https_proxy", "http://p:99999"}}, std::nullopt}),
    DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
