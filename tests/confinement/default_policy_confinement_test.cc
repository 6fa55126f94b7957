#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>

#include <memory>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/temporary_tree.h"
#include "platform/linux/confinement/default_confinement_policy.h"

namespace quillbar::platform::linux_desktop {
namespace {

// quillbar's own policy, confined for real: what the program needs keeps
// working.
class DefaultPolicyConfinement : public testing::Test {
 protected:
  void SetUp() override {
    if (auto reason = missingLandlock(landlock_abi::kScoping, "the full default confinement")) GTEST_SKIP() << *reason;
    icon_ = data_.addFile("icons/quillbar.svg", "<svg/>");
    data_.addFile("secret", "secret");  // beside what is granted
    policy_ =
        defaultConfinementPolicy([](const char*) -> const char* { return nullptr; }, 443, {data_.root() / "icons"});
  }

  TemporaryTree data_;
  std::filesystem::path icon_;
  ConfinementPolicy policy_;
};

std::string lookUpLocalhost() {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // "https" is looked up in /etc/services, "localhost" in /etc/hosts.
  if (const int error = getaddrinfo("localhost", "https", &hints, &found); error != 0) {
    return std::string("getaddrinfo localhost: ") + gai_strerror(error) + "; ";
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);
  const auto& address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  return expectTrue("localhost is 127.0.0.1:443",
                    ntohl(address.sin_addr.s_addr) == INADDR_LOOPBACK && ntohs(address.sin_port) == 443);
}

constexpr std::string_view kCannotIsolate = "no network namespace: ";

TEST_F(DefaultPolicyConfinement, ResolvesNamesFromTheHostsFile) {
  const std::string failures = runInForkedChild([&] {
    // Were /etc/hosts unreadable, glibc would ask the DNS server next: in a
    // network namespace of its own that query cannot leave the machine.
    if (unshare(CLONE_NEWNET) != 0) return std::string(kCannotIsolate) + std::strerror(errno);
    const std::string confinement = confineCompletely(policy_);  // before the lookup, not in one expression
    return confinement + lookUpLocalhost();
  });
  if (failures.starts_with(kCannotIsolate)) GTEST_SKIP() << failures;
  EXPECT_EQ(failures, "");
}

TEST_F(DefaultPolicyConfinement, LoadsASharedLibraryLate) {
  // An NSS module nothing has loaded yet, as getaddrinfo or getpwuid might.
  EXPECT_EQ(runInForkedChild([&] {
              const char* module = "libnss_hesiod.so.2";
              std::string failures =
                  expectTrue("module not loaded yet", dlopen(module, RTLD_NOW | RTLD_NOLOAD) == nullptr);
              failures += confineCompletely(policy_);
              const void* handle = dlopen(module, RTLD_NOW);
              failures +=
                  expectTrue(std::string("dlopen after confinement: ") + (handle ? "" : dlerror()), handle != nullptr);
              return failures;
            }),
            "");
}

TEST_F(DefaultPolicyConfinement, ReadsWhatTheProgramNeedsAndNothingElse) {
  const std::vector<std::pair<std::filesystem::path, bool>> paths = {
      {"/etc/ssl/certs/ca-certificates.crt", true},
      {"/etc/ssl/openssl.cnf", true},
      {"/usr/lib/ssl/openssl.cnf", true},  // a link to the one in /etc
      {"/etc/localtime", true},
      {"/usr/share/zoneinfo/UTC", true},
      {icon_, true},
      {data_.root() / "secret", false},
      {"/etc/ssl/private", false},  // a directory: beneath /etc only files can be read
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
              failures +=
                  expectFailure("create in /tmp", EACCES, [] { return open("/tmp", O_TMPFILE | O_WRONLY, 0600); });
              return failures;
            }),
            "");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
