/*
 * Puts a name table and a certificate store made for the tests in the system's place by bind
 * mounts, and turns the loopback default routes on and off with the ip tool.
 */
#include "e2e/support/api_host_on_loopback.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/run_command.h"
#include "support/test_certificates.h"

namespace quillbar::testing {
namespace {

std::string bindOver(const std::filesystem::path& source, const char* target) {
  if (mount(source.c_str(), target, nullptr, MS_BIND, nullptr) == 0) return {};
  return "cannot bind " + source.string() + " over " + target + ": " + std::strerror(errno);
}

}  // namespace

std::string putApiHostOnLoopback(const std::string& apiHost) {
  const TestCertificates& certificates = TestCertificates::shared();
  const std::filesystem::path hosts = certificates.directory() / "hosts";
  // The unnamed stream closes at the end of this statement, so the whole table is on disk before
  // it is mounted.
  std::ofstream(hosts) << "127.0.0.1 localhost " << apiHost << "\n::1 localhost\n";
  if (auto failure = bindOver(certificates.caStore(), "/etc/ssl/certs"); !failure.empty()) return failure;
  return bindOver(hosts, "/etc/hosts");
}

void setDefaultRoute(bool present) {
  // "replace" also works where a route already exists, so asking for the route twice is harmless.
  const char* verb = present ? "replace" : "del";
  runCommand({"ip", "route", verb, "default", "dev", "lo"});
  runCommand({"ip", "-6", "route", verb, "default", "dev", "lo"});
}

}  // namespace quillbar::testing
