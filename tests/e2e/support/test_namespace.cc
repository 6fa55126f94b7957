/*
 * Moves the calling process into new network and mount namespaces and lays test versions over the
 * system's certificate store and hosts file. enter() has to come first, since it fills the two
 * file-level paths that the accessors hand out. It reports failure as text, an empty string
 * meaning success.
 */
#include "e2e/support/test_namespace.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace quillbar::testing {
namespace {

std::filesystem::path workDirectory;
std::filesystem::path sourceRoot;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string bindOver(const std::filesystem::path& source, const char* target) {
  if (mount(source.c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
    return std::string("cannot bind ") + source.string() + " over " + target + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace

std::string TestNamespace::enter(const std::filesystem::path& sourceDirectory, const std::string& apiHost) {
  sourceRoot = sourceDirectory;
  if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
    return std::string("cannot make a network and mount namespace (run as root): ") + std::strerror(errno);
  }
  // With shared propagation the bind mounts below could spread back to the parent's mount
  // namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "cannot make mounts private";
  // A new network namespace starts with its loopback interface down.
  if (!run("ip link set lo up")) return "cannot bring loopback up";
  setDefaultRoute(true);

  char pattern[] = "/tmp/quillbar-e2e.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "cannot make a temporary directory";
  workDirectory = pattern;
  std::string makeCertificates =
      (sourceDirectory / "tests/fixture/make-certificates.sh").string() + " " + certificates().string();
  if (!run(makeCertificates)) return "cannot make the test certificates";
  std::ofstream(workDirectory / "hosts") << "127.0.0.1 localhost " << apiHost << "\n::1 localhost\n";
  if (auto failure = bindOver(certificates() / "ca-store", "/etc/ssl/certs"); !failure.empty()) return failure;
  return bindOver(workDirectory / "hosts", "/etc/hosts");
}

const std::filesystem::path& TestNamespace::certificates() {
  // Computed once, on the first call, so workDirectory must be set by then; an earlier call would
  // fix the relative path "certificates" for the rest of the process.
  static const std::filesystem::path directory = workDirectory / "certificates";
  return directory;
}

const std::filesystem::path& TestNamespace::sourceDirectory() { return sourceRoot; }

void TestNamespace::setDefaultRoute(bool present) {
  // "replace" also succeeds when the route is already there, unlike "add".
  const char* verb = present ? "replace" : "del";
  run(std::string("ip route ") + verb + " default dev lo");
  run(std::string("ip -6 route ") + verb + " default dev lo");
}

}  // namespace quillbar::testing
