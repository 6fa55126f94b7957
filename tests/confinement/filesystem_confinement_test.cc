/*
 * Tests the file rules of a small handmade policy: reading beneath the granted path works, while
 * other reads, writing and executing fail with EACCES. The fixture lays out the files, a forked
 * child confines itself and makes the calls, and the parent, which stays unconfined, then inspects
 * the disk where that matters. The last test shows that descriptors opened before confinement keep
 * their rights.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/temporary_tree.h"

namespace quillbar::platform::linux_desktop {
namespace {

// A file that cannot be opened gives "", the same as an empty one, so callers compare with text
// that is not empty.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// allowed/ is readable under the policy, forbidden/ is not.
class FilesystemConfinement : public testing::Test {
 protected:
  void SetUp() override {
    // Landlock versions without the truncate right let truncate() by path through, and the writing
    // test expects it to be denied.
    if (auto reason = missingLandlock(landlock_abi::kTruncate, "denying truncation")) GTEST_SKIP() << *reason;
    readable_ = tree_.addFile("allowed/readable.txt", "readable");
    secret_ = tree_.addFile("forbidden/secret.txt", "secret");
    // "missing" is never created, to show that an absent path does not spoil the other rule.
    // "forbidden" is not listed at all: what has no rule is denied.
    policy_.readOnlyBeneath = {tree_.root() / "allowed", tree_.root() / "missing"};
  }

  // An empty name gives the directory itself.
  std::filesystem::path allowed(const char* name) const { return tree_.root() / "allowed" / name; }

  TemporaryTree tree_;
  std::filesystem::path readable_;
  std::filesystem::path secret_;
  ConfinementPolicy policy_;
};

TEST_F(FilesystemConfinement, ReadsOnlyBeneathTheAllowedPaths) {
  EXPECT_EQ(runInForkedChild([&] {
              // The missing path is skipped, and the rest holds.
              std::string failures = confineWithLandlock(policy_);
              failures += expectTrue("allowed file reads back", contentOf(readable_) == "readable");
              failures += expectSuccess("list allowed directory",
                                        [&] { return open(allowed("").c_str(), O_RDONLY | O_DIRECTORY); });
              failures += expectFailure("read forbidden file", EACCES, [&] { return open(secret_.c_str(), O_RDONLY); });
              failures += expectFailure("list forbidden directory", EACCES,
                                        [&] { return open(secret_.parent_path().c_str(), O_RDONLY | O_DIRECTORY); });
              // A file outside the test's tree, to show that the denial covers the rest of the
              // system too.
              failures += expectFailure("read /etc/passwd", EACCES, [] { return open("/etc/passwd", O_RDONLY); });
              return failures;
            }),
            "");
}

TEST_F(FilesystemConfinement, DeniesEveryKindOfWriting) {
  // Each entry returns its call's result directly, because expectFailure reads errno right
  // afterwards. As all of them must fail, readable.txt is still there for the next entry.
  const std::vector<std::pair<const char*, std::function<int()>>> writes = {
      {"create a file", [&] { return open(allowed("new.txt").c_str(), O_CREAT | O_WRONLY, 0600); }},
      {"create a file outside", [&] { return open((tree_.root() / "new.txt").c_str(), O_CREAT | O_WRONLY, 0600); }},
      {"open for writing", [&] { return open(readable_.c_str(), O_WRONLY); }},
      {"truncate", [&] { return truncate(readable_.c_str(), 0); }},
      {"remove a file", [&] { return unlink(readable_.c_str()); }},
      {"rename", [&] { return rename(readable_.c_str(), allowed("renamed.txt").c_str()); }},
      {"hard link", [&] { return link(readable_.c_str(), allowed("linked.txt").c_str()); }},
      {"symbolic link", [&] { return symlink("readable.txt", allowed("symbolic").c_str()); }},
      {"make a directory", [&] { return mkdir(allowed("directory").c_str(), 0700); }},
      {"make a fifo", [&] { return mkfifo(allowed("fifo").c_str(), 0600); }},
  };
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = confineWithLandlock(policy_);
              for (const auto& [what, write] : writes) failures += expectFailure(what, EACCES, write);
              return failures;
            }),
            "");
  // The child has exited by now, so this checks the disk itself and not just the results the calls
  // reported.
  EXPECT_EQ(contentOf(readable_), "readable");
  // The one entry left is readable.txt; a file, link, fifo or directory made above would raise the
  // count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(allowed("")), {}), 1) << "something was created";
}

TEST_F(FilesystemConfinement, DeniesExecutingEvenWhereReadingIsAllowed) {
  // Grants reading of the program and its libraries, so that EACCES from execve can come only from
  // the ban on executing. The open of /bin/true below confirms that reading works.
  policy_.readOnlyBeneath.insert(policy_.readOnlyBeneath.end(), {"/usr/bin", "/bin", "/usr/lib", "/lib", "/lib64"});
  EXPECT_EQ(runInForkedChild([&] {
              std::string failures = confineWithLandlock(policy_);
              failures += expectSuccess("read /bin/true", [] { return open("/bin/true", O_RDONLY); });
              // execve wants pointers to non-const char but leaves the strings alone; the null
              // ends the list.
              char* const arguments[] = {const_cast<char*>("true"), nullptr};
              // Were it to succeed, the child would never finish and the test fails.
              failures +=
                  expectFailure("execve /bin/true", EACCES, [&] { return execve("/bin/true", arguments, environ); });
              return failures;
            }),
            "");
}

TEST_F(FilesystemConfinement, DescriptorsOpenedBeforeKeepWorking) {
  EXPECT_EQ(runInForkedChild([&] {
              int pair[2];
              if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
                return std::string("socketpair failed");
              // The file lies outside allowed/ and is opened for writing before confinement.
              // Landlock checks the right to write at open, so the later write through this
              // descriptor succeeds.
              const int log = open((tree_.root() / "log.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
              std::string failures = confineWithLandlock(policy_);
              // Four bytes fit in the socket's buffer, so one process can send and then receive
              // without blocking.
              failures += expectSuccess("send on the socket pair", [&] { return write(pair[0], "ping", 4); });
              char reply[4] = {};
              // The reply has no terminating zero, so its length is given.
              failures += expectTrue("receive on the socket pair",
                                     read(pair[1], reply, 4) == 4 && std::string(reply, 4) == "ping");
              failures += expectSuccess("write the file opened before", [&] { return write(log, "entry", 5); });
              return failures;
            }),
            "");
  EXPECT_EQ(contentOf(tree_.root() / "log.txt"), "entry");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
