/*
 * Applies the default policy to real processes and tries the system calls that the program depends
 * on. Confinement cannot be lifted again, so the checks run in forked children, which return their
 * failures as text that the parent compares with "". The fixture builds a policy from an empty
 * environment for the lookup, library and path tests. The named path tests build their own inside
 * the child, from the variables of the case.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/temporary_tree.h"
#include "platform/linux/confinement/default_confinement_policy.h"
#include "support/case_name.h"

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

// quillbar's own policy, confined for real: what the program needs keeps
// working.
class DefaultPolicyConfinement : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test sees the policy_ that is
    // still empty here.
    if (auto reason = missingLandlock(landlock_abi::kScoping, "the full default confinement")) GTEST_SKIP() << *reason;
    icon_ = data_.addFile("icons/quillbar.svg", "<svg/>");
    data_.addFile("secret", "secret");  // beside what is granted
    // Every variable reads as unset, so a proxy, TZ or SSL_CERT_FILE of the machine cannot change
    // the policy under test.
    policy_ =
        defaultConfinementPolicy([](const char*) -> const char* { return nullptr; }, 443, {data_.root() / "icons"});
  }

  TemporaryTree data_;
  std::filesystem::path icon_;
  ConfinementPolicy policy_;
};

std::string lookUpLocalhost() {
  addrinfo hints{};
  // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // "https" is looked up in /etc/services, "localhost" in /etc/hosts.
  if (const int error = getaddrinfo("localhost", "https", &hints, &found); error != 0) {
    return std::string("getaddrinfo localhost: ") + gai_strerror(error) + "; ";
  }
  // Taken over only after success; it frees the whole result list on return.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);
  const auto& address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  // Address and port arrive in network byte order, while INADDR_LOOPBACK and 443 are in host
  // order, hence ntohl and ntohs.
  return expectTrue("localhost is 127.0.0.1:443",
                    ntohl(address.sin_addr.s_addr) == INADDR_LOOPBACK && ntohs(address.sin_port) == 443);
}

// The parent sees only the child's text, so this prefix tells a machine that cannot run the test
// from a failed check.
constexpr std::string_view kCannotIsolate = "no network namespace: ";

TEST_F(DefaultPolicyConfinement, ResolvesNamesFromTheHostsFile) {
  const std::string failures = runInForkedChild([&] {
    // Were /etc/hosts unreadable, glibc would ask the DNS server next: in a
    // network namespace of its own that query cannot leave the machine.
    if (unshare(CLONE_NEWNET) != 0) return std::string(kCannotIsolate) + std::strerror(errno);
    // The operands of + may be evaluated in either order, so a single expression could do the
    // lookup while still unconfined.
    const std::string confinement = confineCompletely(policy_);  // before the lookup, not in one expression
    return confinement + lookUpLocalhost();
  });
  if (failures.starts_with(kCannotIsolate)) GTEST_SKIP() << failures;
  EXPECT_EQ(failures, "");
}

TEST_F(DefaultPolicyConfinement, LoadsASharedLibraryLate) {
  // An NSS module nothing has loaded yet, as getaddrinfo or getpwuid might.
  EXPECT_EQ(runInForkedChild([&] {
              // RTLD_NOLOAD gives a handle only for a library already in the process. Null here
              // proves that the dlopen after confinement has to open the file, which is what the
              // test is about.
              const char* module = "libnss_hesiod.so.2";
              std::string failures =
                  expectTrue("module not loaded yet", dlopen(module, RTLD_NOW | RTLD_NOLOAD) == nullptr);
              failures += confineCompletely(policy_);
              const void* handle = dlopen(module, RTLD_NOW);
              // The message is built on success too, when dlerror() may return null, so it is
              // called only without a handle.
              failures +=
                  expectTrue(std::string("dlopen after confinement: ") + (handle ? "" : dlerror()), handle != nullptr);
              return failures;
            }),
            "");
}

TEST_F(DefaultPolicyConfinement, ReadsWhatTheProgramNeedsAndNothingElse) {
  // The flag says whether the open must succeed. A false row has to fail with EACCES, so a path
  // that does not exist gives ENOENT and fails the test instead of passing as closed.
  const std::vector<std::pair<std::filesystem::path, bool>> paths = {
      {"/etc/ssl/certs/ca-certificates.crt", true},
      {"/etc/ssl/openssl.cnf", true},
      {"/usr/lib/ssl/openssl.cnf", true},  // a link to the one in /etc
      {"/etc/localtime", true},
      {"/usr/share/zoneinfo/UTC", true},
      // Directories granted whole open as directories, for listing.
      {"/usr/share/zoneinfo", true},
      {"/etc/ssl/certs", true},
      {icon_, true},
      {data_.root() / "secret", false},
      {"/etc/ssl/private", false},  // a directory: beneath /etc only files can be read
      {"/etc", false},
      {"/proc/self/environ", false},
      {"/usr/bin/env", false},
  };
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = confineCompletely(policy_);
              for (const auto& [path, readable] : paths) {
                // clang 14 lets no lambda capture a structured binding.
                const auto read = [file = path.c_str()] { return open(file, O_RDONLY); };
                failures += readable ? expectSuccess("read " + path.string(), read)
                                     : expectFailure("read " + path.string(), EACCES, read);
              }
              // O_TMPFILE takes a directory and makes a file without a name, so nothing is left in
              // /tmp even if the call succeeds.
              failures +=
                  expectFailure("create in /tmp", EACCES, [] { return open("/tmp", O_TMPFILE | O_WRONLY, 0600); });
              return failures;
            }),
            "");
}

// What a variable names opens, and nothing beside it. Paths are beneath a
// folder of the test's, which stands for a home; "{home}" in a value is it,
// and the confined process works in it.
struct NamedPathCase {
  const char* description;
  std::map<std::string, std::string> variables;
  std::vector<std::string> readable;
  std::vector<std::string> closed;
};

// Two rows show how a value is resolved. The linked bundle opens under both names, link.pem and
// real/ca.pem, but real/secret beside the target stays closed. TZ "Tokyo" is taken beneath TZDIR,
// which gives {home}/zones/Tokyo and leaves its neighbour Kolkata closed.
const NamedPathCase kNamedPathCases[] = {
    {"a bundle", {{"SSL_CERT_FILE", "{home}/ca.pem"}}, {"ca.pem"}, {".ssh/id_rsa", "zones/Tokyo"}},
    {"a relative bundle", {{"SSL_CERT_FILE", "ca.pem"}}, {"ca.pem"}, {".ssh/id_rsa"}},
    {"a link to a bundle", {{"SSL_CERT_FILE", "{home}/link.pem"}}, {"link.pem", "real/ca.pem"}, {"real/secret"}},
    {"a hashed directory", {{"SSL_CERT_DIR", "{home}/certs"}}, {"certs/ca.pem", "certs/"}, {".ssh/id_rsa", "ca.pem"}},
    {"a zone file", {{"TZ", "{home}/zones/Tokyo"}}, {"zones/Tokyo"}, {"zones/Kolkata", ".ssh/id_rsa"}},
    {"a zone beneath TZDIR", {{"TZDIR", "{home}/zones"}, {"TZ", "Tokyo"}}, {"zones/Tokyo"}, {"zones/Kolkata"}},
    {"a nonce file",
     {{"DBUS_SESSION_BUS_ADDRESS", "nonce-tcp:host=localhost,port=4001,noncefile={home}/nonce"}},
     {"nonce"},
     {".ssh/id_rsa"}},
};

class ANamedPathConfined : public DefaultPolicyConfinement, public ::testing::WithParamInterface<NamedPathCase> {};

TEST_P(ANamedPathConfined, OpensItAndNothingBesideIt) {
  const std::filesystem::path home = data_.root();
  // All the files exist in every case, so a closed one can fail only by being denied, not by being
  // absent.
  for (const char* file : {"ca.pem", "real/ca.pem", "real/secret", "certs/ca.pem", ".ssh/id_rsa", "zones/Tokyo",
                           "zones/Kolkata", "nonce"}) {
    data_.addFile(file, file);
  }
  // A relative target is resolved from the link's own directory, so this leads to real/ca.pem in
  // the home.
  std::filesystem::create_symlink("real/ca.pem", home / "link.pem");
  std::map<std::string, std::string> variables;
  // Copies the pair, because the parameter is const and the value is edited below.
  for (auto [name, value] : GetParam().variables) {
    // 6 is the length of "{home}": with the root /tmp/t, "{home}/ca.pem" becomes "/tmp/t/ca.pem".
    if (const auto at = value.find("{home}"); at != std::string::npos) value.replace(at, 6, home.string());
    variables[name] = value;
  }
  const auto opens = [&](const std::string& path) {
    // A trailing slash asks for the directory itself, so "certs/" and "./" test listing.
    return open((home / path).c_str(), O_RDONLY | (path.ends_with('/') ? O_DIRECTORY : 0));
  };
  EXPECT_EQ(runInForkedChild([&] {
              // Done before the policy is built, so that the relative "ca.pem" means the file in
              // the home.
              if (chdir(home.c_str()) != 0) return std::string("chdir failed");
              const ConfinementPolicy policy = defaultConfinementPolicy(
                  [&](const char* name) -> const char* {
                    const auto found = variables.find(name);
                    return found == variables.end() ? nullptr : found->second.c_str();
                  },
                  443);
              std::string failures = confineCompletely(policy);
              for (const std::string& path : GetParam().readable)
                failures += expectSuccess("read " + path, [&] { return opens(path); });
              for (const std::string& path : GetParam().closed)
                failures += expectFailure("read " + path, EACCES, [&] { return opens(path); });
              failures += expectFailure("list the home", EACCES, [&] { return opens("./"); });
              return failures;
            }),
            "");
}

INSTANTIATE_TEST_SUITE_P(Sources, ANamedPathConfined, ::testing::ValuesIn(kNamedPathCases), DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
