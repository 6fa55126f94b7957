// Which store the environment picks, and what reading it opens.
#include "platform/linux/network/trust_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>

namespace quillbar::testing {
namespace {

namespace fs = std::filesystem;
using platform::linux_desktop::findTrustStore;
using platform::linux_desktop::TrustStore;
using platform::linux_desktop::trustStoreReads;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Paths in the cases are beneath a folder of the test's that holds "ca.pem"
// and "certs"; "missing" does not exist.
struct EnvironmentCase {
  const char* name;
  // A name absent here is looked up as unset, which differs from one present with an empty value.
  std::map<std::string, std::string> variables;
  // Written relative to the test's folder like the variables, and expanded in the same way before
  // the comparison.
  TrustStore expected;  // empty: the system's, as with nothing set
};

void PrintTo(const EnvironmentCase& row, std::ostream* out) { *out << row.name; }

// A folder of this test's own: CTest runs the tests side by side.
fs::path newFolder() {
  // mkdtemp overwrites the six X in place, so they must end the string and the string must be
  // writable.
  std::string name = (fs::path(::testing::TempDir()) / "quillbar-trust-store.XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return name;
}

class TrustStoreFromTheEnvironment : public ::testing::TestWithParam<EnvironmentCase> {
 protected:
  // Stands in for getenv: a null pointer for an unset name, otherwise a pointer into the caller's
  // map, which outlives the search. The process's real environment plays no part.
  static TrustStore findWith(const std::map<std::string, std::string>& variables) {
    return findTrustStore([&](const char* name) -> const char* {
      auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second.c_str();
    });
  }
};

TEST_P(TrustStoreFromTheEnvironment, UsesWhatIsSetAndExistsAndOnlyThat) {
  const fs::path folder = newFolder();
  fs::create_directories(folder / "certs");
  std::ofstream(folder / "ca.pem") << "not read here\n";
  // Puts the test's folder before each element of a colon-separated list. For "missing:certs", 13
  // characters long, the first piece ends at the colon at 7 and the second runs from 8 to 13;
  // start then becomes 14 and the loop ends with "<folder>/missing:<folder>/certs".
  auto under = [&](const std::string& paths) {
    std::string written;
    for (std::size_t start = 0; start <= paths.size();) {
      const std::size_t colon = std::min(paths.find(':', start), paths.size());
      if (!written.empty()) written += ':';
      written += (folder / paths.substr(start, colon - start)).string();
      start = colon + 1;
    }
    // An empty value has to stay empty. The loop runs once even for that and would otherwise turn
    // it into the folder itself, which exists.
    return paths.empty() ? std::string() : written;
  };
  std::map<std::string, std::string> variables;
  for (const auto& [name, value] : GetParam().variables) variables[name] = under(value);
  TrustStore expected = GetParam().expected;
  if (expected.empty()) {
    // Asks for the system's store with no variable set instead of naming a path, so the case holds
    // on a machine with any store or none.
    expected = findWith({});
  } else {
    expected = {under(expected.bundleFile.string()), under(expected.hashedDirectory.string())};
  }
  const TrustStore store = findWith(variables);
  EXPECT_EQ(store.bundleFile, expected.bundleFile);
  EXPECT_EQ(store.hashedDirectory, expected.hashedDirectory);
  // Reached after a mismatch too, since the EXPECT checks above do not leave the test.
  fs::remove_all(folder);
}

// A missing or empty file drops out and leaves the directory in force, whereas a directory list is
// kept as written, missing element included, as long as one of its folders exists. When neither
// variable names anything that exists, the system's store is expected.
INSTANTIATE_TEST_SUITE_P(
    Variables, TrustStoreFromTheEnvironment,
    ::testing::Values(
        EnvironmentCase{"BothSet", {{"SSL_CERT_FILE", "ca.pem"}, {"SSL_CERT_DIR", "certs"}}, {"ca.pem", "certs"}},
        EnvironmentCase{"FileAlone", {{"SSL_CERT_FILE", "ca.pem"}}, {"ca.pem", {}}},
        EnvironmentCase{"DirectoryAlone", {{"SSL_CERT_DIR", "certs"}}, {{}, "certs"}},
        EnvironmentCase{"AListOfDirectoriesOneMissing", {{"SSL_CERT_DIR", "missing:certs"}}, {{}, "missing:certs"}},
        EnvironmentCase{
            "AMissingFileBesideADirectory", {{"SSL_CERT_FILE", "missing"}, {"SSL_CERT_DIR", "certs"}}, {{}, "certs"}},
        EnvironmentCase{"EmptyFileBesideADirectory", {{"SSL_CERT_FILE", ""}, {"SSL_CERT_DIR", "certs"}}, {{}, "certs"}},
        EnvironmentCase{"BothMissing", {{"SSL_CERT_FILE", "missing"}, {"SSL_CERT_DIR", "missing"}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives each test two folders with a certificate-like file in each, "store/certificates" and
// "elsewhere", for links to lead to. The contents are no certificates: the tests look at paths
// alone.
class TrustStoreReads : public ::testing::Test {
 protected:
  void SetUp() override {
    root = newFolder();
    fs::create_directories(root / "store" / "certificates");
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "store" / "certificates" / "ca.crt") << "not read here\n";
    std::ofstream(root / "elsewhere" / "other.crt") << "not read here\n";
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

// The confinement follows its links; what they lead to at start may be
// replaced by the time it is read.
TEST_F(TrustStoreReads, AreTheBundleAsNamed) {
  fs::create_symlink("store/certificates/ca.crt", root / "bundle-link");
  // The result must name the link, not the ca.crt behind it, and no tree.
  const auto reads = trustStoreReads({root / "bundle-link", {}});
  EXPECT_THAT(reads.replaceableFiles, ElementsAre(root / "bundle-link"));
  EXPECT_THAT(reads.trees, IsEmpty());
}

TEST_F(TrustStoreReads, AreTheDirectoryAndWhereverItsLinksLead) {
  const fs::path hashed = root / "hashed";
  fs::create_directories(hashed);
  // Debian's shape: the hash link names a link beside it, which leads away.
  fs::create_symlink(root / "store" / "certificates" / "ca.crt", hashed / "ca.pem");
  // Two hops: 0123abcd.0 leads to ca.pem, and that to store/certificates/ca.crt. Both links end in
  // the same folder, yet the matcher below accepts it only once.
  fs::create_symlink("ca.pem", hashed / "0123abcd.0");
  fs::create_symlink("../elsewhere/other.crt", hashed / "other.pem");
  // The store itself is named through a link too, and the folder behind it is what must be
  // reported.
  fs::create_symlink("hashed", root / "directory-link");
  EXPECT_THAT(trustStoreReads({{}, root / "directory-link"}).trees,
              UnorderedElementsAre(fs::canonical(hashed), fs::canonical(root / "store/certificates"),
                                   fs::canonical(root / "elsewhere")));
}

TEST_F(TrustStoreReads, CoverEachDirectoryOfAList) {
  fs::create_directories(root / "first");
  fs::create_directories(root / "second");
  // Neither folder holds a link, so the two list elements alone account for the expected trees.
  const std::string list = (root / "first").string() + ":" + (root / "second").string();
  EXPECT_THAT(trustStoreReads({{}, list}).trees,
              UnorderedElementsAre(fs::canonical(root / "first"), fs::canonical(root / "second")));
}

}  // namespace
}  // namespace quillbar::testing
