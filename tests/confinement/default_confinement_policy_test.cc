/*
 * Checks the policy that defaultConfinementPolicy computes, as plain data: no process is confined
 * here. The tests pass in a made-up environment and compare the ports, paths and socket flag that
 * come back. The first two cover proxies, system files and the trust store, and the parameterized
 * one covers the forms of a session bus address. The trust store check also looks at the machine
 * it runs on.
 */
#include "platform/linux/confinement/default_confinement_policy.h"
#include "platform/linux/network/trust_store.h"
#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

// The lookup owns the map, so the pointers it returns stay valid as long as the lookup does. A
// missing name gives null, as with getenv, while a name set to "" gives a pointer to an empty
// string.
EnvironmentLookup environmentWith(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

TEST(DefaultConfinementPolicy, ConnectsToTheApiDnsAndTheProxyOnly) {
  // ElementsAre fixes count and order: the API's port, then 53 for DNS, then what the environment
  // adds.
  EXPECT_THAT(defaultConfinementPolicy(environmentWith({}), 443).allowedConnectPorts, ElementsAre(443, 53));
  EXPECT_THAT(
      defaultConfinementPolicy(environmentWith({{"https_proxy", "http://proxy:3128"}}), 8443).allowedConnectPorts,
      ElementsAre(8443, 53, 3128));
  // A proxy on the API's port is one port, not two rules.
  EXPECT_THAT(defaultConfinementPolicy(environmentWith({{"ALL_PROXY", "https://proxy"}}), 443).allowedConnectPorts,
              ElementsAre(443, 53));
}

TEST(DefaultConfinementPolicy, ReadsTheTrustStoreNameServiceLibrariesAndTheExtraPaths) {
  const ConfinementPolicy policy =
      defaultConfinementPolicy(environmentWith({}), 443, {"/etc/pki/tls/certs/ca-bundle.crt", "/opt/quillbar/share"});
  for (const char* needed : {"/usr/lib/ssl", "/usr/share/zoneinfo", "/usr/share/icu", "/usr/lib", "/lib",
                             "/etc/pki/tls/certs/ca-bundle.crt", "/opt/quillbar/share"}) {
    EXPECT_THAT(policy.readOnlyBeneath, Contains(std::filesystem::path(needed)));
  }
  // Replaced by rename while the program runs: granted through the
  // directories that hold them.
  for (const char* replaceable :
       {"/etc/hosts", "/etc/resolv.conf", "/etc/nsswitch.conf", "/etc/gai.conf", "/etc/host.conf", "/etc/services",
        "/etc/localtime", "/etc/timezone", "/etc/ssl/openssl.cnf", "/etc/ld.so.cache"}) {
    // A Landlock rule belongs to the file that was opened for it, not to its name. A new file
    // renamed into place would have no rule, so these paths must be in this list and not in
    // readOnlyBeneath.
    EXPECT_THAT(policy.replaceableFiles, Contains(std::filesystem::path(replaceable)));
    EXPECT_THAT(policy.readOnlyBeneath, Not(Contains(std::filesystem::path(replaceable))));
  }
  // The store the HTTPS client would read, wherever this machine keeps it.
  const TrustStoreReads trustStore = trustStoreReads(findTrustStore(environmentWith({})));
  // With both lists empty the two loops below would run zero times and pass without checking a
  // thing.
  EXPECT_FALSE(trustStore.trees.empty() && trustStore.replaceableFiles.empty()) << "this machine has no CA store";
  for (const auto& needed : trustStore.trees) EXPECT_THAT(policy.readOnlyBeneath, Contains(needed));
  for (const auto& needed : trustStore.replaceableFiles) EXPECT_THAT(policy.replaceableFiles, Contains(needed));
  // Broad trees would let the program list or read the user's files or the system's secrets.
  for (const char* broad : {"/", "/etc", "/usr", "/home", "/proc", "/tmp", "/run"}) {
    // Contains compares whole paths, so this bars "/etc" itself and not an entry beneath it such
    // as the CA bundle above.
    EXPECT_THAT(policy.readOnlyBeneath, Not(Contains(std::filesystem::path(broad))));
  }
}

struct SessionBusCase {
  const char* description;
  const char* address;  // DBUS_SESSION_BUS_ADDRESS; null when unset
  std::vector<std::uint16_t> ports;
  std::vector<std::filesystem::path> alsoReadable;
  std::vector<std::filesystem::path> namedFiles;
  bool abstractUnixSocketsReachable;
};

// In an address ";" separates alternatives, "," separates key=value pairs, and "%20" is an escaped
// space. The nonce row therefore expects port 4001 after 443 and 53, and the path "/tmp/dbus-nonce
// file". In the last row the second alternative alone sets the flag.
const SessionBusCase kSessionBusCases[] = {
    {"Unset", nullptr, {443, 53}, {}, {}, false},
    {"PathSocket", "unix:path=/run/user/1000/bus", {443, 53}, {}, {}, false},
    {"AbstractSocket", "unix:abstract=/tmp/dbus-ZxQ1,guid=0123456789abcdef0123456789abcdef", {443, 53}, {}, {}, true},
    // GDBus reads the cookies of a bus over TCP from HOME.
    {"Tcp", "tcp:host=localhost,port=4000", {443, 53, 4000}, {"/home/user/.dbus-keyrings"}, {}, false},
    // The nonce file is granted alone, never the folder it is in.
    {"NonceTcp",
     "nonce-tcp:host=localhost,port=4001,noncefile=/tmp/dbus-nonce%20file",
     {443, 53, 4001},
     {"/home/user/.dbus-keyrings"},
     {"/tmp/dbus-nonce file"},
     false},
    {"OneEntryOfSeveralAbstract", "unix:path=/run/user/1000/bus;unix:abstract=/tmp/dbus-ZxQ1", {443, 53}, {}, {}, true},
};

class DefaultConfinementPolicyForTheBus : public ::testing::TestWithParam<SessionBusCase> {};

TEST_P(DefaultConfinementPolicyForTheBus, LetsTheSessionBusAddressConnect) {
  const SessionBusCase& example = GetParam();
  // HOME is set in every case, so a missing keyring path comes from the address and not from an
  // unknown home.
  std::map<std::string, std::string> variables{{"HOME", "/home/user"}};
  // A null address is left out of the map, so the lookup answers null as for an unset variable; a
  // std::string cannot be made from null.
  if (example.address != nullptr) variables["DBUS_SESSION_BUS_ADDRESS"] = example.address;
  const ConfinementPolicy policy = defaultConfinementPolicy(environmentWith(variables), 443);
  EXPECT_THAT(policy.allowedConnectPorts, ElementsAreArray(example.ports));
  for (const auto& path : example.alsoReadable) EXPECT_THAT(policy.readOnlyBeneath, Contains(path));
  // An exact match, so an empty list in the case means that no file may be named. The readable
  // paths above get Contains, because the policy also lists system paths.
  EXPECT_THAT(policy.namedFiles, ElementsAreArray(example.namedFiles));
  EXPECT_THAT(policy.readOnlyBeneath, Not(Contains(std::filesystem::path("/tmp"))));
  // Only a bus over TCP makes any of HOME readable.
  if (example.alsoReadable.empty()) {
    EXPECT_THAT(policy.readOnlyBeneath, Not(Contains(std::filesystem::path("/home/user/.dbus-keyrings"))));
  }
  EXPECT_EQ(policy.abstractUnixSocketsReachable, example.abstractUnixSocketsReachable);
}

INSTANTIATE_TEST_SUITE_P(Addresses, DefaultConfinementPolicyForTheBus, ::testing::ValuesIn(kSessionBusCases),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
