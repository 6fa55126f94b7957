// The Landlock rules of the real binary, read from outside with strace, for
// each source of a path: the system's list, each variable that names a file
// or a folder, relative values and links. A file a user names is granted as
// that file alone and a folder as that folder, so nothing else of /home,
// /tmp, /run/user or /proc opens; what it names still works.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "support/case_name.h"
#include "support/test_certificates.h"

namespace quillbar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

constexpr const char* kReadFile = "LANDLOCK_ACCESS_FS_READ_FILE";
constexpr const char* kReadTree = "LANDLOCK_ACCESS_FS_READ_FILE|LANDLOCK_ACCESS_FS_READ_DIR";

// The folders of which nothing may open unless a variable names it.
const fs::path kPrivateRoots[] = {"/home", "/tmp", "/run/user", "/proc", "/root"};

// One rule on a path, as strace -y shows it: the resolved path of the
// descriptor the rule was given.
struct PathRule {
  std::string access;
  fs::path path;
  bool operator==(const PathRule&) const = default;
};

void PrintTo(const PathRule& rule, std::ostream* out) { *out << rule.access << " on " << rule.path; }

std::vector<PathRule> pathRulesIn(const fs::path& log) {
  static const std::regex kRule(
      R"(landlock_add_rule\(\d+<[^>]*>, LANDLOCK_RULE_PATH_BENEATH, \{allowed_access=([A-Z_|]+), )"
      R"(parent_fd=\d+<([^>]*)>\}, 0\) += 0$)");
  std::vector<PathRule> rules;
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (std::smatch match; std::regex_search(line, match, kRule)) rules.push_back({match[1], fs::path(match[2].str())});
  }
  return rules;
}

bool isWithin(const fs::path& path, const fs::path& tree) {
  return std::mismatch(tree.begin(), tree.end(), path.begin(), path.end()).first == tree.end();
}

std::vector<PathRule> rulesWithinPrivateRoots(const std::vector<PathRule>& rules) {
  std::vector<PathRule> within;
  for (const PathRule& rule : rules) {
    for (const fs::path& root : kPrivateRoots) {
      if (isWithin(rule.path, root) || isWithin(root, rule.path)) {
        within.push_back(rule);
        break;
      }
    }
  }
  return within;
}

// In the values, "{home}" is the home folder of the test, "{tmp}" a name of
// the test's own directly in /tmp, and "{up}" the way from the system's
// zoneinfo to the root. quillbar works in the home folder.
struct RulesCase {
  const char* description;
  std::vector<std::string> environment;
  // Beneath the home folder (or, absolute, anywhere), with the access granted.
  std::map<std::string, std::string> granted;
  // The update time the tooltip shows; empty where no price is fetched.
  const char* updated;
  std::vector<std::string> complaints;  // with "{home}" as in the values
};

const char* const kUtc = "Updated: 1/01/2018 00:00 AM";
const char* const kTokyo = "Updated: 1/01/2018 09:00 AM";

const RulesCase kRulesCases[] = {
    // The system's store: the test CA's hashed directory at /etc/ssl/certs.
    {"nothing named", {}, {}, kUtc, {}},
    {"a bundle", {"SSL_CERT_FILE={home}/ca.pem"}, {{"ca.pem", kReadFile}}, kUtc, {}},
    {"a relative bundle", {"SSL_CERT_FILE=ca.pem"}, {{"ca.pem", kReadFile}}, kUtc, {}},
    {"a bundle through a link", {"SSL_CERT_FILE={home}/link.pem"}, {{"real/ca.pem", kReadFile}}, kUtc, {}},
    {"a bundle in /tmp itself", {"SSL_CERT_FILE={tmp}.pem"}, {{"{tmp}.pem", kReadFile}}, kUtc, {}},
    // Its hash link leads out of it, to real/ca.pem.
    {"a hashed directory", {"SSL_CERT_DIR={home}/certs"}, {{"certs", kReadTree}, {"real/ca.pem", kReadFile}}, kUtc, {}},
    {"a relative hashed directory",
     {"SSL_CERT_DIR=certs"},
     {{"certs", kReadTree}, {"real/ca.pem", kReadFile}},
     kUtc,
     {}},
    {"a zone file",
     {"SSL_CERT_FILE={home}/ca.pem", "TZ={home}/zones/Tokyo"},
     {{"ca.pem", kReadFile}, {"zones/Tokyo", kReadFile}},
     kTokyo,
     {}},
    {"a zone file after a colon", {"TZ=:{home}/zones/Tokyo"}, {{"zones/Tokyo", kReadFile}}, kTokyo, {}},
    {"a zone file through a link", {"TZ={home}/zone-link"}, {{"zones/Tokyo", kReadFile}}, kTokyo, {}},
    {"a zone beneath TZDIR", {"TZDIR={home}/zones", "TZ=Tokyo"}, {{"zones/Tokyo", kReadFile}}, kTokyo, {}},
    {"a zone name leading out of zoneinfo", {"TZ={up}{home}/zones/Tokyo"}, {{"zones/Tokyo", kReadFile}}, kTokyo, {}},
    // Named, it is not replaced by UTC without a word.
    {"a missing zone file",
     {"TZ={home}/zones/Nowhere"},
     {},
     kUtc,
     {"quillbar: TZ names {home}/zones/Nowhere, which cannot be read: No such file or directory"}},
    // Passed over, as OpenSSL does, for the hashed directory named beside it.
    {"a missing bundle",
     {"SSL_CERT_FILE={home}/missing.pem", "SSL_CERT_DIR={home}/certs"},
     {{"certs", kReadTree}, {"real/ca.pem", kReadFile}},
     kUtc,
     {"quillbar: SSL_CERT_FILE names {home}/missing.pem, which cannot be read: No such file or directory"}},
    // The folder must not open as a file's grant would open a folder.
    {"a folder named as the bundle",
     {"SSL_CERT_FILE={home}"},
     {},
     "",
     {"quillbar: SSL_CERT_FILE names {home}, which cannot be read: Is a directory"}},
};

// A name of this test process's own in /tmp: CTest runs the cases side by side.
const std::string kInTmp = "/tmp/quillbar-rules-" + std::to_string(getpid());

std::string withPlaces(std::string text, const fs::path& home) {
  for (const auto& [place, value] :
       {std::pair<std::string, std::string>{"{home}", home.string()}, {"{tmp}", kInTmp}, {"{up}", "../../.."}}) {
    for (auto at = text.find(place); at != std::string::npos; at = text.find(place))
      text.replace(at, place.size(), value);
  }
  return text;
}

// The name `openssl rehash` gave the test CA.
std::string hashName() {
  for (const auto& entry : fs::directory_iterator(TestCertificates::shared().caStore())) {
    if (entry.is_symlink()) return entry.path().filename().string();
  }
  return "missing-hash-link";
}

// A home holding the test CA as a bundle, behind a link, and behind a
// hashed directory's link; a zone file and a link to it; and a secret beside
// them all.
class ConfinementRules : public EndToEndFixture, public ::testing::WithParamInterface<RulesCase> {
 protected:
  void SetUp() override {
    const fs::path ca = TestCertificates::shared().certificate("ca");
    fs::create_directories(home() / "real");
    fs::create_directories(home() / "certs");
    fs::create_directories(home() / "zones");
    fs::create_directories(home() / ".ssh");
    fs::copy_file(ca, home() / "ca.pem");
    fs::copy_file(ca, home() / "real/ca.pem");
    fs::copy_file(ca, kInTmp + ".pem", fs::copy_options::overwrite_existing);
    fs::create_symlink("real/ca.pem", home() / "link.pem");
    fs::create_symlink("../real/ca.pem", home() / "certs" / hashName());
    fs::copy_file("/usr/share/zoneinfo/Asia/Tokyo", home() / "zones/Tokyo");
    fs::create_symlink("zones/Tokyo", home() / "zone-link");
    std::ofstream(home() / ".ssh/id_rsa") << "secret\n";
    startFixture("good");
  }
  void TearDown() override {
    fs::remove(kInTmp + ".pem");
    EndToEndFixture::TearDown();
  }

  fs::path home() const { return bus->directory(); }

  // quillbar --once under strace, in the home folder.
  void runTraced() {
    for (const std::string& variable : GetParam().environment) environment.push_back(withPlaces(variable, home()));
    startQuillbar(bus->address(),
                  {"-C", home().string(), "strace", "-f", "-qq", "-y", "-o", log().string(), "-e",
                   "trace=landlock_add_rule", "-e", "signal=none", QUILLBAR_EXECUTABLE, "--once", "--bar=waybar"});
    ASSERT_TRUE(quillbar->waitForExit(20s)) << "quillbar --once did not end";
    runMainLoopFor(200ms);  // the last lines on their way through the pipes
  }

  fs::path log() const { return home() / "strace.log"; }

  std::vector<PathRule> expectedRules() const {
    std::vector<PathRule> rules;
    for (const auto& [path, access] : GetParam().granted) {
      const fs::path granted = withPlaces(path, home());
      rules.push_back({access, granted.is_absolute() ? granted : home() / granted});
    }
    return rules;
  }
};

TEST_P(ConfinementRules, GrantWhatIsNamedAloneAndItWorks) {
  executable = "/usr/bin/env";  // which runs strace, which runs quillbar
  ASSERT_NO_FATAL_FAILURE(runTraced());
  const std::vector<PathRule> rules = pathRulesIn(log());
  ASSERT_FALSE(rules.empty()) << "no rules read: is strace installed?\n"
                              << ::testing::PrintToString(quillbar->errorTexts());
  EXPECT_THAT(rulesWithinPrivateRoots(rules), UnorderedElementsAreArray(expectedRules()));
  for (const PathRule& rule : rules) {
    EXPECT_FALSE(isWithin(home() / ".ssh/id_rsa", rule.path)) << ::testing::PrintToString(rule);
  }
  // The system's own, granted whatever is named.
  EXPECT_THAT(rules, Contains(PathRule{kReadFile, "/etc"}));
  EXPECT_THAT(rules, Contains(PathRule{kReadTree, "/usr/share/zoneinfo"}));
  std::vector<std::string> lines;
  for (const std::string& line : GetParam().complaints) lines.push_back(withPlaces(line, home()));
  if (*GetParam().updated != '\0') {
    ASSERT_EQ(quillbar->outputTexts().size(), 1U) << ::testing::PrintToString(quillbar->errorTexts());
    EXPECT_THAT(quillbar->outputTexts().front(), HasSubstr(R"("text":"Quillar: $3.42")"));
    EXPECT_THAT(quillbar->outputTexts().front(), HasSubstr(GetParam().updated));
    EXPECT_EQ(quillbar->exitStatus(), 0);
    EXPECT_THAT(complaints(*quillbar), ElementsAreArray(lines));
  } else {
    // Said once, before the fetch fails.
    EXPECT_THAT(firstLines(complaints(*quillbar), lines.size()), ElementsAreArray(lines));
    EXPECT_EQ(quillbar->exitStatus(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, ConfinementRules, ::testing::ValuesIn(kRulesCases), DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
