// The real quillbar binary, confined as it confines itself, against the
// fixture, with each distribution's CA store laid out where it keeps it and
// trusting the fixture's CA alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/support/end_to_end_fixture.h"
#include "network/system_trust_store_layout.h"
#include "support/replace_by_rename.h"
#include "support/test_certificates.h"
#include "ticker/build_config.h"

namespace quillbar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::IsEmpty;

// One entry of a layout. In paths and targets, "{hash}" is the name that
// `openssl rehash` gives the fixture's CA.
struct Entry {
  // TestCa and OtherCa copy a certificate to `path`; Link makes a symbolic link there, whose
  // target may be relative or not exist.
  enum Kind { TestCa, OtherCa, Link } kind;
  std::string path;
  std::string target;  // for Link
};

struct LayoutCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
  // but letters, digits and underscores.
  const char* name;
  // Made from first to last. A link cannot be made where something already stands, so no earlier
  // entry may create a folder at a later link's path.
  std::vector<Entry> entries;
  std::vector<std::string> environment;  // NAME=VALUE for quillbar
  bool trusted;                          // else the transport failure lines
};

// GoogleTest finds this by argument-dependent lookup; otherwise it would print a failing parameter
// as raw bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

// What the other CA signs is never served: a store that reads it trusts nothing here.
const std::vector<Entry> kSystemStoreOfOtherCa = {{Entry::OtherCa, "/etc/ssl/certs/ca-certificates.crt", {}}};

std::vector<Entry> withSystemStoreOfOtherCa(std::vector<Entry> entries) {
  entries.insert(entries.end(), kSystemStoreOfOtherCa.begin(), kSystemStoreOfOtherCa.end());
  return entries;
}

const LayoutCase kLayoutCases[] = {
    {"DebianAndUbuntu",
     {{Entry::TestCa, "/usr/share/ca-certificates/quillbar/quillbar-test-ca.crt", {}},
      {Entry::Link, "/etc/ssl/certs/quillbar-test-ca.pem", "/usr/share/ca-certificates/quillbar/quillbar-test-ca.crt"},
      {Entry::Link, "/etc/ssl/certs/{hash}", "quillbar-test-ca.pem"},
      {Entry::TestCa, "/etc/ssl/certs/ca-certificates.crt", {}}},
     {},
     true},
    {"DebianBundleWithoutHashLinks", {{Entry::TestCa, "/etc/ssl/certs/ca-certificates.crt", {}}}, {}, true},
    {"FedoraAndRhel",
     {{Entry::TestCa, "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem", {}},
      {Entry::Link, "/etc/pki/tls/certs/ca-bundle.crt", "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"},
      {Entry::Link, "/etc/ssl/certs", "../pki/tls/certs"}},
     {},
     true},
    {"NewerFedoraWithTheExtractedBundleAlone",
     {{Entry::TestCa, "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem", {}},
      {Entry::Link, "/etc/pki/tls/cert.pem", "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"},
      {Entry::Link, "/etc/ssl/certs", "../pki/tls/certs"}},
     {},
     true},
    {"OpenSuse",
     {{Entry::TestCa, "/var/lib/ca-certificates/pem/quillbar-test-ca.pem", {}},
      {Entry::Link, "/var/lib/ca-certificates/pem/{hash}", "quillbar-test-ca.pem"},
      {Entry::Link, "/etc/ssl/certs", "/var/lib/ca-certificates/pem"},
      {Entry::TestCa, "/var/lib/ca-certificates/ca-bundle.pem", {}},
      {Entry::Link, "/etc/ssl/ca-bundle.pem", "/var/lib/ca-certificates/ca-bundle.pem"}},
     {},
     true},
    {"OpenSuseBundleAlone",
     {{Entry::TestCa, "/var/lib/ca-certificates/ca-bundle.pem", {}},
      {Entry::Link, "/etc/ssl/ca-bundle.pem", "/var/lib/ca-certificates/ca-bundle.pem"}},
     {},
     true},
    {"Arch",
     {{Entry::TestCa, "/etc/ca-certificates/extracted/cadir/quillbar_test_CA.pem", {}},
      {Entry::Link, "/etc/ssl/certs/quillbar_test_CA.pem", "/etc/ca-certificates/extracted/cadir/quillbar_test_CA.pem"},
      {Entry::Link, "/etc/ssl/certs/{hash}", "quillbar_test_CA.pem"},
      {Entry::TestCa, "/etc/ca-certificates/extracted/tls-ca-bundle.pem", {}},
      {Entry::Link, "/etc/ssl/certs/ca-certificates.crt", "../../ca-certificates/extracted/tls-ca-bundle.pem"}},
     {},
     true},
    {"SslCertFileOverTheSystemStore",
     withSystemStoreOfOtherCa({{Entry::TestCa, "/var/lib/quillbar-test/ca.pem", {}},
                               {Entry::Link, "/etc/quillbar-test/bundle.pem", "/var/lib/quillbar-test/ca.pem"}}),
     {"SSL_CERT_FILE=/etc/quillbar-test/bundle.pem"},
     true},
    {"SslCertDirOverTheSystemStore",
     withSystemStoreOfOtherCa({{Entry::TestCa, "/var/lib/quillbar-test/ca.pem", {}},
                               {Entry::Link, "/etc/quillbar-test/certs/{hash}", "/var/lib/quillbar-test/ca.pem"}}),
     {"SSL_CERT_DIR=/etc/quillbar-test/certs"},
     true},
    {"NoStoreAtAll", {}, {}, false},
};

// The name `openssl rehash` gave the test CA in the fixture's store.
std::string hashName() {
  // Takes the first symbolic link the iteration yields, in no particular order, so the name is
  // definite only while the store holds a single link.
  for (const auto& entry : fs::directory_iterator(TestCertificates::shared().caStore())) {
    if (entry.is_symlink()) return entry.path().filename().string();
  }
  // A layout still gets a file name from this, but not one that a lookup by subject hash would
  // try.
  return "missing-hash-link";
}

std::string withHash(std::string text) {
  // Replaces the first placeholder only; 6 is the length of "{hash}". In "/etc/ssl/certs/{hash}"
  // it is found at 15, and the link's name takes the place of characters 15 to 20. Text without a
  // placeholder comes back unchanged.
  if (auto at = text.find("{hash}"); at != std::string::npos) text.replace(at, 6, hashName());
  return text;
}

class TrustStoreLayouts : public EndToEndFixture, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  void layOut() {
    // Has to stop here on an error: without the overlays, the copies, links and hosts file below
    // would be written into the machine's own folders. The assertion leaves only this method, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(layout_.error(), "");
    const TestCertificates& certificates = TestCertificates::shared();
    for (const Entry& entry : GetParam().entries) {
      switch (entry.kind) {
        case Entry::TestCa:
          SystemTrustStoreLayout::copyFile(withHash(entry.path), certificates.certificate("ca"));
          break;
        case Entry::OtherCa:
          SystemTrustStoreLayout::copyFile(withHash(entry.path), certificates.certificate("untrusted-ca"));
          break;
        case Entry::Link:
          SystemTrustStoreLayout::link(withHash(entry.path), withHash(entry.target));
          break;
      }
    }
    // The overlay's /etc/hosts: the API host on the fixture's loopback.
    std::ofstream("/etc/hosts") << "127.0.0.1 localhost " << build_config::kApiHost << "\n::1 localhost\n";
  }

  void startWithLayout() {
    ASSERT_NO_FATAL_FAILURE(layOut());
    startFixture("good");
    // A desktop with a panel: quillbar then says nothing of waiting for one.
    ASSERT_TRUE(bus->startWatcher());
    environment = GetParam().environment;
    ASSERT_NO_FATAL_FAILURE(startWithoutFixture());
  }

 private:
  SystemTrustStoreLayout layout_;
};

TEST_P(TrustStoreLayouts, AreReadThroughTheirLinks) {
  ASSERT_NO_FATAL_FAILURE(startWithLayout());
  if (GetParam().trusted) {
    EXPECT_TRUE(labelBecomes("Quillar: $3.42")) << panel->label().value_or("(no label)");
    EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
  } else {
    ASSERT_TRUE(pollWithMainLoop([&] { return quillbar->outputTexts().size() >= 2; }, 10s));
    EXPECT_EQ(firstLines(quillbar->outputTexts(), 2), kFailureLines);
    EXPECT_EQ(panel->label(), "Fetching price...");
  }
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
  EXPECT_FALSE(quillbar->exitStatus().has_value()) << "quillbar ended";
}

INSTANTIATE_TEST_SUITE_P(Distributions, TrustStoreLayouts, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// As update-ca-certificates, update-ca-trust and p11-kit's extraction
// rewrite a store: each file and link anew beside the old one, renamed
// over it.
void replaceByRename(const Entry& entry) {
  const TestCertificates& certificates = TestCertificates::shared();
  // Writes the same certificates and targets as layOut(), so what is trusted stays the same while
  // the files and links behind the paths are new ones.
  switch (entry.kind) {
    case Entry::TestCa:
      replaceFileWithCopy(withHash(entry.path), certificates.certificate("ca"));
      break;
    case Entry::OtherCa:
      replaceFileWithCopy(withHash(entry.path), certificates.certificate("untrusted-ca"));
      break;
    case Entry::Link:
      repointLink(withHash(entry.path), withHash(entry.target));
      break;
  }
}

// A suite name of its own lets the replacement test be instantiated with fewer layouts than the
// test above.
class ATrustStoreReplaced : public TrustStoreLayouts {};

TEST_P(ATrustStoreReplaced, IsReadAgainAtTheNextFetch) {
  executable = QUILLBAR_FAST_SCHEDULE_EXECUTABLE;  // a fetch every 7 s
  ASSERT_NO_FATAL_FAILURE(startWithLayout());
  ASSERT_TRUE(labelBecomes("Quillar: $3.42")) << panel->label().value_or("(no label)");
  for (const Entry& entry : GetParam().entries) replaceByRename(entry);
  fixture->setScenario("good-2");
  EXPECT_TRUE(labelBecomes("Quillar: $4.56", 20s)) << panel->label().value_or("(no label)");
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty()) << "a fetch failed";
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

// The system's stores. A bundle named in the environment, and where the
// links of a directory named there lead, are granted as the files they are
// at start, so that naming one opens nothing beside it.
std::vector<LayoutCase> trustedSystemLayouts() {
  std::vector<LayoutCase> layouts;
  for (const LayoutCase& layout : kLayoutCases) {
    if (layout.trusted && layout.environment.empty()) layouts.push_back(layout);
  }
  return layouts;
}

INSTANTIATE_TEST_SUITE_P(Distributions, ATrustStoreReplaced, ::testing::ValuesIn(trustedSystemLayouts()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbar::testing
