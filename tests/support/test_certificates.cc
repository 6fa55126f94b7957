/*
 * Creates a set of certificates by running a shell script on a new temporary directory, then hands
 * out paths into it. The private constructor leaves shared() as the way to get the instance, which
 * is built on first use and removes its directory on destruction.
 */
#include "support/test_certificates.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/run_command.h"

namespace quillbar::testing {

const TestCertificates& TestCertificates::shared() {
  // If the constructor throws, the static stays uninitialised and the next call tries again.
  static const TestCertificates certificates;
  return certificates;
}

TestCertificates::TestCertificates() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillbar-certificates-XXXXXX").string();
  // mkdtemp() writes the chosen name into pattern itself, so directory_ is set from it only
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  directory_ = pattern;
  if (runCommand({QUILLBAR_FIXTURE_DIRECTORY "/make-certificates.sh", directory_.string()}) != 0) {
    throw std::runtime_error("make-certificates.sh failed");
  }
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::filesystem::path TestCertificates::certificate(std::string_view name) const {
  // Only builds the path; whether the file exists is not checked.
  return directory_ / (std::string(name) + ".pem");
}

std::filesystem::path TestCertificates::key(std::string_view name) const {
  return directory_ / (std::string(name) + ".key");
}

}  // namespace quillbar::testing
