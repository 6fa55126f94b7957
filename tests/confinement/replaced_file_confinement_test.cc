// Files that other programs replace while the confined process runs: a new
// file beside the old one renamed over it, a file moved into place, a link
// re-pointed. Each change is made by a process forked before the
// confinement, since the confined one can write nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/temporary_tree.h"
#include "support/case_name.h"
#include "support/replace_by_rename.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace fs = std::filesystem;
using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;
using ::quillbar::testing::replaceFile;
using ::quillbar::testing::repointLink;

// Runs `change` in a process forked now, unconfined, when run() is called.
class LaterChange {
 public:
  explicit LaterChange(const std::function<void()>& change) {
    if (pipe2(go_, O_CLOEXEC) != 0) return;
    process_ = fork();
    if (process_ != 0) return;
    char byte = 0;
    const bool told = read(go_[0], &byte, 1) == 1;
    if (told) change();
    _exit(told ? 0 : 1);
  }
  LaterChange(const LaterChange&) = delete;
  LaterChange& operator=(const LaterChange&) = delete;
  ~LaterChange() {
    close(go_[0]);
    close(go_[1]);
  }

  // True once the change has been made.
  bool run() {
    int status = 0;
    return process_ > 0 && write(go_[1], "g", 1) == 1 && waitpid(process_, &status, 0) == process_ &&
           WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  int go_[2] = {-1, -1};
  pid_t process_ = -1;
};

std::string contentOf(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

struct ReplacementCase {
  const char* description;
  const char* read;  // beneath the tree, after the change
  std::function<void(const fs::path& root)> change;
  const char* content;
};

const ReplacementCase kReplacementCases[] = {
    {"FileRenamedOver", "etc/hosts", [](const fs::path& root) { replaceFile(root / "etc/hosts", "hosts 2"); },
     "hosts 2"},
    {"FileMissingAtStartMovedIntoPlace", "etc/gai.conf",
     [](const fs::path& root) { replaceFile(root / "etc/gai.conf", "gai 1"); }, "gai 1"},
    {"TargetOfALinkRenamedOver", "etc/resolv.conf",
     [](const fs::path& root) { replaceFile(root / "run/resolve/stub-resolv.conf", "resolver 2"); }, "resolver 2"},
    {"LinkRepointedWithinTheDirectoryItLedTo", "etc/resolv.conf",
     [](const fs::path& root) {
       replaceFile(root / "run/resolve/resolv.conf", "resolver 3");
       repointLink(root / "etc/resolv.conf", "../run/resolve/resolv.conf");
     },
     "resolver 3"},
    {"LinkReplacedByAFile", "etc/resolv.conf",
     [](const fs::path& root) { replaceFile(root / "etc/resolv.conf", "resolver 4"); }, "resolver 4"},
};

// etc/ holds the files as /etc does; etc/resolv.conf leads into run/resolve/
// as resolved's link does.
class ReplacedFiles : public ::testing::TestWithParam<ReplacementCase> {
 protected:
  void SetUp() override {
    if (auto reason = missingLandlock(landlock_abi::kTruncate, "denying truncation")) GTEST_SKIP() << *reason;
    tree_.addFile("etc/hosts", "hosts 1");
    tree_.addFile("run/resolve/stub-resolv.conf", "resolver 1");
    tree_.addFile("elsewhere/resolv.conf", "not to be read");
    fs::create_symlink("../run/resolve/stub-resolv.conf", tree_.root() / "etc/resolv.conf");
    policy_.replaceableFiles = {root() / "etc/hosts", root() / "etc/resolv.conf", root() / "etc/gai.conf"};
  }
  const fs::path& root() const { return tree_.root(); }

  TemporaryTree tree_;
  ConfinementPolicy policy_;
};

TEST_P(ReplacedFiles, AreReadAgainAfterTheChange) {
  const ReplacementCase& example = GetParam();
  EXPECT_EQ(runInForkedChild([&] {
              LaterChange change([&] { example.change(root()); });
              std::string failures = confineCompletely(policy_);
              failures += expectTrue("the change was made", change.run());
              const std::string read = contentOf(root() / example.read);
              return failures +
                     expectTrue(std::string(example.read) + " reads '" + read + "'", read == example.content);
            }),
            "");
}

INSTANTIATE_TEST_SUITE_P(Changes, ReplacedFiles, ::testing::ValuesIn(kReplacementCases), DescribedCaseName{});

// What the grant of the holding directories does not open.
TEST_F(ReplacedFiles, LeaveListingWritingRunningAndOtherDirectoriesClosed) {
  fs::copy_file("/bin/true", root() / "etc/true");
  EXPECT_EQ(runInForkedChild([&] {
              LaterChange change([&] { repointLink(root() / "etc/resolv.conf", "../elsewhere/resolv.conf"); });
              std::string failures = confineCompletely(policy_);
              failures += expectFailure("list etc", EACCES,
                                        [&] { return open((root() / "etc").c_str(), O_RDONLY | O_DIRECTORY); });
              failures += expectFailure("list run/resolve", EACCES,
                                        [&] { return open((root() / "run/resolve").c_str(), O_RDONLY | O_DIRECTORY); });
              failures += expectTrue("create in etc", createFile(root() / "etc/new") == std::to_string(EACCES));
              failures += expectFailure("write etc/hosts", EACCES,
                                        [&] { return open((root() / "etc/hosts").c_str(), O_WRONLY); });
              // Were it to succeed, the child would never finish and the test fails.
              char* const arguments[] = {const_cast<char*>("true"), nullptr};
              failures += expectFailure("run etc/true", EACCES,
                                        [&] { return execve((root() / "etc/true").c_str(), arguments, environ); });
              failures += expectFailure("read elsewhere/resolv.conf", EACCES,
                                        [&] { return open((root() / "elsewhere/resolv.conf").c_str(), O_RDONLY); });
              // A link re-pointed to a directory that held none of the files at start.
              failures += expectTrue("the change was made", change.run());
              failures += expectFailure("read etc/resolv.conf led elsewhere", EACCES,
                                        [&] { return open((root() / "etc/resolv.conf").c_str(), O_RDONLY); });
              return failures;
            }),
            "");
}

// A file a user names is granted as that one file: a file renamed over it
// is another and stays closed, as does everything beside it. A directory
// named as a file opens nothing.
TEST_F(ReplacedFiles, ANamedFileIsThatFileAlone) {
  const fs::path named = tree_.addFile("home/ca.pem", "bundle 1");
  const fs::path secret = tree_.addFile("home/.ssh/id_rsa", "secret");
  policy_.namedFiles = {named, root() / "home"};
  EXPECT_EQ(runInForkedChild([&] {
              LaterChange change([&] { replaceFile(named, "bundle 2"); });
              std::string failures = confineCompletely(policy_);
              failures += expectTrue("the named file reads", contentOf(named) == "bundle 1");
              failures +=
                  expectFailure("read the secret beside it", EACCES, [&] { return open(secret.c_str(), O_RDONLY); });
              failures += expectFailure("list its folder", EACCES,
                                        [&] { return open((root() / "home").c_str(), O_RDONLY | O_DIRECTORY); });
              failures += expectTrue("the change was made", change.run());
              failures +=
                  expectFailure("read the file renamed over it", EACCES, [&] { return open(named.c_str(), O_RDONLY); });
              return failures;
            }),
            "");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
