/*
 * Checks which directories directoriesAlongLinks names for a file reached through symbolic links:
 * the real directory holding each link on the way, and the one holding the final target. Each case
 * lays out a small tree in a temporary directory, and the test resolves the expected directories
 * there and compares them in order.
 */
#include "platform/linux/confinement/directories_along_links.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "confinement/temporary_tree.h"
#include "support/case_name.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace fs = std::filesystem;
using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;
using ::testing::ElementsAreArray;

// The layout must create every directory named in expected, but not the file itself: no case
// creates a regular file, so the result cannot depend on the final target existing.
struct ChainCase {
  const char* description;
  std::function<void(const fs::path& root)> layOut;
  const char* file;                   // beneath the tree
  std::vector<const char*> expected;  // beneath the tree, "" for the tree itself
};

// The target is stored as written and need not exist; a relative one is resolved from the
// directory that holds the link, not from the tree's root.
void link(const fs::path& root, const char* path, const char* target) { fs::create_symlink(target, root / path); }

const ChainCase kChainCases[] = {
    {"PlainFile", [](const fs::path& root) { fs::create_directories(root / "etc"); }, "etc/hosts", {"etc"}},
    {"RelativeLinkIntoAnotherDirectory",
     [](const fs::path& root) {
       fs::create_directories(root / "etc");
       fs::create_directories(root / "run/resolve");
       link(root, "etc/resolv.conf", "../run/resolve/stub-resolv.conf");
     },
     "etc/resolv.conf",
     {"etc", "run/resolve"}},
    {"LinkToALinkThroughALinkedDirectory",
     [](const fs::path& root) {
       // The chain runs from etc/bundle.pem to certs/bundle.pem. As etc/certs is itself a link,
       // the second holder is var/lib/pem, and the link found there climbs three levels and ends
       // in usr/share.
       fs::create_directories(root / "etc");
       fs::create_directories(root / "var/lib/pem");
       fs::create_directories(root / "usr/share");
       link(root, "etc/certs", "../var/lib/pem");
       link(root, "etc/bundle.pem", "certs/bundle.pem");
       link(root, "var/lib/pem/bundle.pem", "../../../usr/share/bundle.pem");
     },
     "etc/bundle.pem",
     {"etc", "var/lib/pem", "usr/share"}},
    {"LinkIntoAMissingDirectory",
     [](const fs::path& root) {
       // run/NetworkManager is never created, so only the directory holding the link is expected.
       fs::create_directories(root / "etc");
       link(root, "etc/resolv.conf", "../run/NetworkManager/resolv.conf");
     },
     "etc/resolv.conf",
     {"etc"}},
    {"FileInAMissingDirectory", [](const fs::path&) {}, "missing/hosts", {}},
    {"LinkLoop",
     [](const fs::path& root) {
       // The two links point at each other. The walk must end, and must not list "a" again when it
       // comes back round.
       fs::create_directories(root / "a");
       fs::create_directories(root / "b");
       link(root, "a/loop", "../b/loop");
       link(root, "b/loop", "../a/loop");
     },
     "a/loop",
     {"a", "b"}},
};

class DirectoriesAlongLinks : public ::testing::TestWithParam<ChainCase> {};

TEST_P(DirectoriesAlongLinks, AreEachHolderOnTheWayResolvedAndOnce) {
  const TemporaryTree tree;
  GetParam().layOut(tree.root());
  std::vector<fs::path> expected;
  // canonical throws for a path that does not exist, so the layout has to run first. It also
  // resolves any link in the path of the temporary tree itself, matching the resolved directories
  // in the result.
  for (const char* directory : GetParam().expected) expected.push_back(fs::canonical(tree.root() / directory));
  EXPECT_THAT(directoriesAlongLinks(tree.root() / GetParam().file), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Shapes, DirectoriesAlongLinks, ::testing::ValuesIn(kChainCases), DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
