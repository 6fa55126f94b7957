#include "platform/linux/confinement/default_confinement_policy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace quillbar::platform::linux_desktop {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

EnvironmentLookup environmentWith(const char* name, const char* value) {
  return [=](const char* asked) -> const char* { return std::string_view(asked) == name ? value : nullptr; };
}

TEST(DefaultConfinementPolicy, ConnectsToTheApiDnsAndTheProxyOnly) {
  EXPECT_THAT(defaultConfinementPolicy(environmentWith("", ""), 443, "/data").allowedConnectPorts,
              ElementsAre(443, 53));
  EXPECT_THAT(
      defaultConfinementPolicy(environmentWith("https_proxy", "http://proxy:3128"), 8443, "/data").allowedConnectPorts,
      ElementsAre(8443, 53, 3128));
  // A proxy on the API's port is one port, not two rules.
  EXPECT_THAT(defaultConfinementPolicy(environmentWith("ALL_PROXY", "https://proxy"), 443, "/data").allowedConnectPorts,
              ElementsAre(443, 53));
}

TEST(DefaultConfinementPolicy, ReadsTheTrustStoreNameServiceLibrariesAndData) {
  const auto paths = defaultConfinementPolicy(environmentWith("", ""), 443, "/opt/quillbar/share").readOnlyBeneath;
  for (const char* needed :
       {"/etc/ssl/certs", "/usr/share/ca-certificates", "/etc/ssl/openssl.cnf", "/usr/lib/ssl", "/etc/hosts",
        "/etc/resolv.conf", "/etc/nsswitch.conf", "/etc/gai.conf", "/etc/host.conf", "/etc/services", "/etc/localtime",
        "/etc/timezone", "/usr/share/zoneinfo", "/usr/share/icu", "/usr/lib", "/lib", "/opt/quillbar/share"}) {
    EXPECT_THAT(paths, Contains(std::filesystem::path(needed)));
  }
  // Broad trees would let the program read the user's files or the system's secrets.
  for (const char* broad : {"/", "/etc", "/usr", "/home", "/proc", "/tmp"}) {
    EXPECT_THAT(paths, Not(Contains(std::filesystem::path(broad))));
  }
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
