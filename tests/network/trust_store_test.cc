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
#include <vector>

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

struct NamedBundleCase {
  const char* name;
  const char* bundle;                                         // beneath the test's folder, or a distribution's path
  std::vector<fs::path> replaceableFiles, trees, namedFiles;  // relative ones beneath the folder
};

void PrintTo(const NamedBundleCase& row, std::ostream* out) { *out << row.name; }

// A user's bundle is the file it resolves to, alone: its folder would open
// everything beside it. A distribution's is read by name, as its tools
// replace it; a link into a distribution's tree opens that tree.
const NamedBundleCase kNamedBundleCases[] = {
    {"ADistributionsBundleByName", "/etc/pki/tls/certs/ca-bundle.crt", {"/etc/pki/tls/certs/ca-bundle.crt"}, {}, {}},
    {"AUsersBundle", "store/certificates/ca.crt", {}, {}, {"store/certificates/ca.crt"}},
    {"AUsersLinkAsTheFileItLeadsTo", "bundle-link", {}, {}, {"store/certificates/ca.crt"}},
    {"AUsersLinkIntoADistributionsTree", "system-link", {}, {"/usr/share/ca-certificates"}, {}},
    {"AMissingFileOpensNothing", "missing", {}, {}, {}},
};

// A certificate that ca-certificates installed, or a path that is not there.
fs::path aDistributionsCertificate() {
  std::error_code error;
  for (fs::recursive_directory_iterator entry("/usr/share/ca-certificates", error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_regular_file()) return entry->path();
  }
  return "/usr/share/ca-certificates/none";
}

class NamedBundle : public TrustStoreReads, public ::testing::WithParamInterface<NamedBundleCase> {};

TEST_P(NamedBundle, OpensTheFileAloneUnlessADistributionKeepsIt) {
  fs::create_symlink("store/certificates/ca.crt", root / "bundle-link");
  fs::create_symlink(aDistributionsCertificate(), root / "system-link");
  const auto beneathRoot = [&](std::vector<fs::path> paths) {
    for (fs::path& path : paths) path = path.is_absolute() ? path : fs::canonical(root) / path;
    return paths;
  };
  const fs::path bundle = fs::path(GetParam().bundle).is_absolute() ? GetParam().bundle : root / GetParam().bundle;
  const auto reads = trustStoreReads({bundle, {}});
  EXPECT_EQ(reads.replaceableFiles, GetParam().replaceableFiles);
  EXPECT_EQ(reads.trees, GetParam().trees);
  EXPECT_EQ(reads.namedFiles, beneathRoot(GetParam().namedFiles));
}

INSTANTIATE_TEST_SUITE_P(Bundles, NamedBundle, ::testing::ValuesIn(kNamedBundleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A user's hashed directory opens whole, and where its links lead outside
// it, each file alone: never the folders those files are in.
TEST_F(TrustStoreReads, AreAUsersDirectoryAndEachFileItsLinksLeadTo) {
  const fs::path hashed = root / "hashed";
  fs::create_directories(hashed);
  std::ofstream(hashed / "inside.crt") << "not read here\n";
  // Debian's shape: the hash link names a link beside it, which leads away.
  fs::create_symlink(root / "store" / "certificates" / "ca.crt", hashed / "ca.pem");
  fs::create_symlink("ca.pem", hashed / "0123abcd.0");
  fs::create_symlink("../elsewhere/other.crt", hashed / "other.pem");
  fs::create_symlink("inside.crt", hashed / "4567cdef.0");
  fs::create_symlink("../elsewhere/missing.crt", hashed / "89abcdef.0");
  fs::create_symlink("hashed", root / "directory-link");
  const auto reads = trustStoreReads({{}, root / "directory-link"});
  EXPECT_THAT(reads.trees, ElementsAre(fs::canonical(hashed)));
  EXPECT_THAT(reads.namedFiles, UnorderedElementsAre(fs::canonical(root / "store/certificates/ca.crt"),
                                                     fs::canonical(root / "elsewhere/other.crt")));
  EXPECT_THAT(reads.replaceableFiles, IsEmpty());
}

// Named by another path, the system's directory is the system's.
TEST_F(TrustStoreReads, AreTheSystemDirectorysTreesWhateverItIsCalled) {
  if (!fs::is_directory("/etc/ssl/certs")) GTEST_SKIP() << "no /etc/ssl/certs here";
  fs::create_symlink("/etc/ssl/certs", root / "system-directory");
  const auto byName = trustStoreReads({{}, "/etc/ssl/certs"});
  const auto byLink = trustStoreReads({{}, root / "system-directory"});
  EXPECT_EQ(byLink.trees, byName.trees);
  EXPECT_THAT(byLink.trees, ::testing::Contains(fs::path("/usr/share/ca-certificates")));
  EXPECT_THAT(byLink.namedFiles, IsEmpty());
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
