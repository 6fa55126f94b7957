#pragma once

#include <filesystem>
#include <string_view>

namespace quillbar::testing {

// The certificates of tests/fixture/make-certificates.sh, made once per test
// process in a temporary directory that is removed when the process ends.
class TestCertificates {
 public:
  static const TestCertificates& shared();

  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;
  ~TestCertificates();

  // NAME.pem, for a NAME the script makes ("server", "expired", ...).
  std::filesystem::path certificate(std::string_view name) const;
  // NAME.key.
  std::filesystem::path key(std::string_view name) const;
  // The hashed directory that trusts the test CA alone.
  std::filesystem::path caStore() const { return directory_ / "ca-store"; }
  const std::filesystem::path& directory() const { return directory_; }

 private:
  TestCertificates();

  std::filesystem::path directory_;
};

}  // namespace quillbar::testing
