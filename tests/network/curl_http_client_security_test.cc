// Whom the client trusts, where it lets itself be sent, and what it sends.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "network/curl_client_test.h"
#include "platform/linux/version.h"
#include "support/test_certificates.h"

namespace quillbar::testing {
namespace {

struct CertificateCase {
  const char* certificate;
  const char* address;
  bool trusted;
};

const CertificateCase kCertificateCases[] = {
    {"server", "127.0.0.1", true},      {"server", "::1", true},
    {"untrusted", "127.0.0.1", false},   // signed by a CA outside the store
    {"wrong-host", "127.0.0.1", false},  // trusted CA, other.example only
    {"expired", "127.0.0.1", false},
};

TEST_F(CurlClientTest, OnlyAValidCertificateOfATrustedCaForTheHostIsAccepted) {
  for (const CertificateCase& row : kCertificateCases) {
    SCOPED_TRACE(std::string(row.certificate) + " on " + row.address);
    TickerFixtureProcess& fixture = startFixture({.certificate = row.certificate, .address = row.address});
    EXPECT_EQ(fetch(fixture.url()).has_value(), row.trusted);
  }
}

TEST_F(CurlClientTest, PlainHttpIsNeverSpokenNotEvenAfterARedirect) {
  // The fixture answers plain HTTP too, so a client that spoke it would
  // get the good body and a request line would show it.
  TickerFixtureProcess& fixture = startFixture();
  EXPECT_FALSE(fetch(fixture.url("http")).has_value());
  EXPECT_TRUE(fixture.requests().empty());

  fixture.setScenario("redirect-to-http");
  EXPECT_FALSE(fetch(fixture.url()).has_value());
  EXPECT_EQ(fixture.requests(), std::vector<std::string>{"GET /v1/ticker/quillar/"});
}

TEST_F(CurlClientTest, AnHttpsRedirectIsFollowedToItsTarget) {
  TickerFixtureProcess& fixture = startFixture({.scenario = "redirect-to-https"});
  EXPECT_TRUE(fetch(fixture.url()).has_value());
  EXPECT_EQ(fixture.requests(),
            (std::vector<std::string>{"GET /v1/ticker/quillar/", "GET /v1/ticker/quillar/?redirected=1"}));
}

TEST_F(CurlClientTest, TheRequestIsAPlainGetWithOurUserAgent) {
  TickerFixtureProcess& fixture = startFixture({.logHeaders = true});
  ASSERT_TRUE(fetch(fixture.url()).has_value());
  ASSERT_EQ(fixture.requests(), std::vector<std::string>{"GET /v1/ticker/quillar/"});

  std::map<std::string, std::string> headers;
  for (auto& [name, value] : fixture.headersOfRequest(0)) headers[name] = value;
  std::set<std::string> names;
  for (const auto& [name, value] : headers) names.insert(name);
  // libcurl's own three, and Accept-Encoding for compressed bodies: no
  // cookie, referrer, credentials or body.
  EXPECT_EQ(names, (std::set<std::string>{"Host", "User-Agent", "Accept", "Accept-Encoding"}));
  EXPECT_EQ(headers["User-Agent"], "quillbar/" + std::string(platform::linux_desktop::kVersion));
  EXPECT_EQ(headers["Host"], "127.0.0.1:" + std::to_string(fixture.port()));
  EXPECT_NE(headers["Accept-Encoding"].find("gzip"), std::string::npos);
}

// /etc/ssl/certs replaced, in this test's own mount namespace, by a
// directory of its own; put back when the test ends.
class SystemCertificates {
 public:
  explicit SystemCertificates(const std::filesystem::path& replacement) {
    if (mount(replacement.c_str(), kDirectory, nullptr, MS_BIND, nullptr) != 0) error_ = std::strerror(errno);
  }
  SystemCertificates(const SystemCertificates&) = delete;
  SystemCertificates& operator=(const SystemCertificates&) = delete;
  ~SystemCertificates() {
    if (error_.empty()) umount(kDirectory);
  }
  const std::string& error() const { return error_; }

 private:
  static constexpr const char* kDirectory = "/etc/ssl/certs";
  std::string error_;
};

TEST_F(CurlClientTest, ByDefaultTrustsTheHashedSystemDirectoryButNotTheBundleFile) {
  const TestCertificates& certificates = TestCertificates::shared();
  const std::filesystem::path store = certificates.directory() / "system-certs";
  std::filesystem::remove_all(store);
  std::filesystem::copy(certificates.caStore(), store,
                        std::filesystem::copy_options::copy_symlinks | std::filesystem::copy_options::recursive);
  // libcurl's built-in bundle file is in the same directory: here it trusts
  // only the other CA, so a client that read it would accept "untrusted".
  std::filesystem::copy_file(certificates.certificate("untrusted-ca"), store / "ca-certificates.crt");
  SystemCertificates systemCertificates(store);
  ASSERT_EQ(systemCertificates.error(), "") << "cannot bind-mount over /etc/ssl/certs";

  TickerFixtureProcess& trusted = startFixture();
  TickerFixtureProcess& untrusted = startFixture({.certificate = "untrusted"});
  Client client;  // the production options
  EXPECT_TRUE(fetch(client, trusted.url()).has_value());
  EXPECT_FALSE(fetch(client, untrusted.url()).has_value());
}

}  // namespace
}  // namespace quillbar::testing
