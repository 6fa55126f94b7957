#include "platform/linux/panel/icon_theme_path.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillbar::platform::linux_desktop {
namespace {

namespace fs = std::filesystem;

// A prefix with bin/ and possibly share/icons, and a source tree's data/icons.
class IconThemePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("quillbar-icons-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "prefix/bin");
  }
  void TearDown() override { fs::remove_all(root); }

  static void addIcon(const fs::path& iconFolder) {
    fs::create_directories(iconFolder / "hicolor/scalable/apps");
    std::ofstream(iconFolder / "hicolor/scalable/apps/quillbar.svg") << "<svg/>";
  }

  fs::path root;
};

TEST_F(IconThemePathTest, PrefersTheInstalledIconsBesideTheExecutable) {
  addIcon(root / "prefix/share/icons");
  addIcon(root / "source/data/icons");
  EXPECT_EQ(iconThemePath(root / "prefix/bin/quillbar", root / "source/data/icons"),
            (root / "prefix/share/icons").string());
}

TEST_F(IconThemePathTest, FallsBackToTheSourceTreeThenToNothing) {
  EXPECT_EQ(iconThemePath(root / "prefix/bin/quillbar", root / "source/data/icons"), "");
  // An icons folder without our icon is not ours.
  fs::create_directories(root / "prefix/share/icons/hicolor");
  addIcon(root / "source/data/icons");
  EXPECT_EQ(iconThemePath(root / "prefix/bin/quillbar", root / "source/data/icons"),
            (root / "source/data/icons").string());
  EXPECT_EQ(iconThemePath("", root / "source/data/icons"), (root / "source/data/icons").string());
}

TEST(RunningIconThemePath, FromTheBuildTreeIsTheSourceTreesIcons) {
  EXPECT_EQ(runningIconThemePath(), QUILLBAR_SOURCE_ICONS_DIR);
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
