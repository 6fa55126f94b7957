#include "platform/linux/confinement/default_confinement_policy.h"
#include "platform/linux/network/trust_store.h"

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
       {"/etc/ssl/openssl.cnf", "/usr/lib/ssl", "/etc/hosts", "/etc/resolv.conf", "/etc/nsswitch.conf", "/etc/gai.conf",
        "/etc/host.conf", "/etc/services", "/etc/localtime", "/etc/timezone", "/usr/share/zoneinfo", "/usr/share/icu",
        "/usr/lib", "/lib", "/opt/quillbar/share"}) {
    EXPECT_THAT(paths, Contains(std::filesystem::path(needed)));
  }
  // The store the HTTPS client would read, wherever this machine keeps it.
  const auto trustStore = trustStoreReadPaths(findTrustStore(environmentWith("", "")));
  EXPECT_FALSE(trustStore.empty()) << "this machine has no CA store";
  for (const auto& needed : trustStore) EXPECT_THAT(paths, Contains(needed));
  // Broad trees would let the program read the user's files or the system's secrets.
  for (const char* broad : {"/", "/etc", "/usr", "/home", "/proc", "/tmp"}) {
    EXPECT_THAT(paths, Not(Contains(std::filesystem::path(broad))));
  }
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
