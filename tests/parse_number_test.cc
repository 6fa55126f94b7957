/*
 * Pins down which strings parseNumber turns into a double and which it answers with an empty
 * optional. One table pairs accepted text with its value, another lists text that must give
 * nothing, and NaN gets a test of its own. The last fixture switches the process to a locale with
 * a decimal comma and checks that the point is still read and the comma still refused.
 */
#include "ticker/parse_number.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace quillbar {
namespace {

struct ConvertingText {
  std::string text;
  double expected;
};

class ParseNumberConverts : public ::testing::TestWithParam<ConvertingText> {};

TEST_P(ParseNumberConverts, GivesTheValue) {
  std::optional<double> value = parseNumber(GetParam().text);
  // Stops the test here on an empty optional, because the next line dereferences it.
  ASSERT_TRUE(value.has_value()) << GetParam().text;
  EXPECT_DOUBLE_EQ(*value, GetParam().expected);
}

// A magnitude outside double's range still counts as a number: 1e400 becomes infinity and 1e-400
// becomes zero. In the hexadecimal rows the exponent after p is a power of two, so 0x1p3 is 1 *
// 2^3 = 8, and 0X1A is 16 + 10 = 26.
INSTANTIATE_TEST_SUITE_P(DecimalHexAndSpecial, ParseNumberConverts,
                         ::testing::Values(ConvertingText{"3.42", 3.42}, ConvertingText{"-0.52", -0.52},
                                           ConvertingText{"1e3", 1000.0}, ConvertingText{"1514764800", 1514764800.0},
                                           ConvertingText{"+7", 7.0}, ConvertingText{".5", 0.5},
                                           ConvertingText{"0x1p3", 8.0}, ConvertingText{"0X1A", 26.0},
                                           ConvertingText{"inf", INFINITY}, ConvertingText{"-Infinity", -INFINITY},
                                           ConvertingText{"1e400", INFINITY}, ConvertingText{"1e-400", 0.0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// NaN compares unequal to everything, itself included, so it can't be a row in the table above and
// needs isnan.
TEST(ParseNumber, AcceptsNotANumber) {
  std::optional<double> value = parseNumber("nan");
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(std::isnan(*value));
}

class ParseNumberFails : public ::testing::TestWithParam<std::string> {};

TEST_P(ParseNumberFails, GivesNothing) { EXPECT_FALSE(parseNumber(GetParam()).has_value()) << GetParam(); }

// The whole text has to be the number, so space on either side fails too, although strtod alone
// would skip it in front. Two literals are split because an escape would otherwise swallow the
// digits after it: \xa0 would run on into 42, and \0 into 5. The explicit length 3 keeps the
// embedded NUL; without it the string would end at "3", which is a valid number.
INSTANTIATE_TEST_SUITE_P(IncompleteSpacedOrForeign, ParseNumberFails,
                         ::testing::Values("", " 3.42", "3.42 ", "3,42", "12abc", "abc", "-", "3.42\n", "\t1", "1\v",
                                           "1\f", "1\r",
                                           "3\xc2\xa0"
                                           "42",
                                           "\xef\xbc\x93",
                                           std::string("3\0"
                                                       "5",
                                                       3),
                                           "0x", "1e"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// glibc reads locales from LOCPATH, so the test builds the one it needs
// without touching the system's.
class ParseNumberUnderCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("quillbar-locale-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    std::string command = "localedef -i de_DE -f UTF-8 " + (directory / "de_DE.UTF-8").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (package locales) is needed";
    // Must come before setlocale, which looks for the compiled locale under this path.
    setenv("LOCPATH", directory.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    directory_ = directory;
  }
  // Locale and environment belong to the whole process, so both are put back; otherwise later
  // tests in the same run would start with a decimal comma.
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(directory_);
  }
  std::filesystem::path directory_;
};

TEST_F(ParseNumberUnderCommaLocale, StillReadsThePointAndRejectsTheComma) {
  // The process's own strtod now takes the comma; parseNumber must not.
  char* end = nullptr;
  const char* comma = "3,42";
  // Proves the comma locale is really in force: strtod has to read all of "3,42" and stop at the
  // terminator. Without this check, the expectations below could pass under the C locale and show
  // nothing.
  EXPECT_DOUBLE_EQ(std::strtod(comma, &end), 3.42);
  ASSERT_EQ(*end, '\0');

  EXPECT_EQ(parseNumber("3.42"), 3.42);
  EXPECT_FALSE(parseNumber("3,42").has_value());
}

}  // namespace
}  // namespace quillbar
