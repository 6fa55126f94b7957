#include "platform/linux/panel/icon_theme_path.h"
#include "support/case_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

namespace fs = std::filesystem;

enum class ThemePart { kIndex, kIcon };

struct LayoutCase {
  const char* description;
  std::vector<ThemePart> parts;  // what the installed theme folder holds
  bool found;
};

const LayoutCase kLayoutCases[] = {
    {"CompleteTheme", {ThemePart::kIndex, ThemePart::kIcon}, true},
    // GTK finds no icon by name in a theme folder without its index.
    {"IconWithoutIndex", {ThemePart::kIcon}, false},
    {"IndexWithoutIcon", {ThemePart::kIndex}, false},
    {"NoTheme", {}, false},
};

// An installation prefix with bin/quillbar and the theme where the build
// says it lies from bin/.
class IconThemePathLayout : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    prefix = fs::temp_directory_path() / ("quillbar-icons-" + std::to_string(getpid()) + "-" + GetParam().description);
    fs::create_directories(prefix / "bin");
  }
  void TearDown() override { fs::remove_all(prefix); }

  fs::path themeFolder() const { return (prefix / "bin" / iconThemeFromExecutableFolder()).lexically_normal(); }
  void add(ThemePart part) const {
    const fs::path file =
        themeFolder() / (part == ThemePart::kIndex ? "hicolor/index.theme" : "hicolor/scalable/apps/quillbar.svg");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }

  fs::path prefix;
};

TEST_P(IconThemePathLayout, IsTheFolderBesideTheExecutableOnlyWhenItHoldsACompleteTheme) {
  for (const ThemePart part : GetParam().parts) add(part);
  EXPECT_EQ(iconThemePath(prefix / "bin/quillbar"), GetParam().found ? themeFolder().string() : "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, IconThemePathLayout, ::testing::ValuesIn(kLayoutCases), DescribedCaseName{});

// Only a relative path is compiled in: nothing of the machine that built it.
TEST(IconThemePath, IsFoundRelativeToTheExecutableAndWithoutOneIsEmpty) {
  EXPECT_TRUE(iconThemeFromExecutableFolder().is_relative()) << iconThemeFromExecutableFolder();
  EXPECT_EQ(iconThemePath(""), "");
}

// The program built here finds the copy the build put beside it, inside the
// build tree: never the source tree, whose path must not be compiled in.
TEST(IconThemePath, OfTheBuiltProgramIsTheCopyInTheBuildTree) {
  const fs::path executable = QUILLBAR_EXECUTABLE;
  const std::string found = iconThemePath(executable);
  ASSERT_NE(found, "") << "no complete theme beside " << executable;
  EXPECT_TRUE(found.starts_with(QUILLBAR_BUILD_TREE)) << found;
  EXPECT_TRUE(fs::exists(fs::path(found) / "hicolor/48x48/apps/quillbar.png"));
}

// A test program has no theme beside it, and falls back to nothing.
TEST(IconThemePath, OfAProgramWithoutAThemeBesideItIsEmpty) { EXPECT_EQ(runningIconThemePath(), ""); }

}  // namespace
}  // namespace quillbar::platform::linux_desktop
