/*
 * Checks which texts parseNumber turns into a double and which it refuses. The whole text must be
 * a number: spaces, trailing characters or a decimal comma give nullopt. A value out of range is
 * no failure but becomes infinity or zero. NaN and negative zero have tests of their own, because
 * ordinary comparison cannot confirm them. The last fixture switches the process to a German
 * locale to show that the result does not depend on it.
 */
#include "ticker/parse_number.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quillbar::testing {
namespace {

struct ConvertingText {
  const char* description;
  std::string text;
  double expected;
};

class ParseNumberConverts : public ::testing::TestWithParam<ConvertingText> {};

TEST_P(ParseNumberConverts, GivesTheValue) {
  std::optional<double> value = parseNumber(GetParam().text);
  ASSERT_TRUE(value.has_value()) << GetParam().text;
  EXPECT_DOUBLE_EQ(*value, GetParam().expected);
}

// Hexadecimal exponents are powers of two, so "0x1p3" is 1 * 8 = 8, and "0X1A" is 16 + 10 = 26.
// Overflow gives infinity and underflow zero, even when the exponent itself fits no integer type.
// The comparison treats -0.0 as equal to 0.0, so the sign of the negative underflow is left to
// KeepsTheSignOfZero.
INSTANTIATE_TEST_SUITE_P(
    DecimalHexAndSpecial, ParseNumberConverts,
    ::testing::Values(ConvertingText{"a decimal", "3.42", 3.42}, ConvertingText{"a negative decimal", "-0.52", -0.52},
                      ConvertingText{"an exponent", "1e3", 1000.0},
                      ConvertingText{"seconds since 1970", "1514764800", 1514764800.0},
                      ConvertingText{"a plus sign", "+7", 7.0}, ConvertingText{"no digit before the point", ".5", 0.5},
                      ConvertingText{"a hexadecimal float", "0x1p3", 8.0},
                      ConvertingText{"upper-case hexadecimal", "0X1A", 26.0},
                      ConvertingText{"infinity", "inf", INFINITY},
                      ConvertingText{"negative infinity spelt out", "-Infinity", -INFINITY},
                      ConvertingText{"an overflow", "1e400", INFINITY}, ConvertingText{"an underflow", "1e-400", 0.0},
                      ConvertingText{"an exponent past any integer", "1e99999999999999999999", INFINITY},
                      ConvertingText{"a negative exponent past any integer", "-1e-99999999999999999999", 0.0},
                      ConvertingText{"a hexadecimal overflow", "0x1p99999", INFINITY},
                      ConvertingText{"a thousand digits", "1" + std::string(1000, '0'), INFINITY}),
    DescribedCaseName{});

// NaN equals nothing, not even itself, so these texts cannot sit in the table with an expected
// value.
TEST(ParseNumber, AcceptsNotANumber) {
  for (const char* text : {"nan", "-NaN", "nan(0x7ff)"}) {
    std::optional<double> value = parseNumber(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_TRUE(std::isnan(*value)) << text;
  }
}

// The display writes what the sign says: "-0" is the service's own figure.
TEST(ParseNumber, KeepsTheSignOfZero) {
  for (const char* text : {"-0", "-0.0", "-0x0p0", "-1e-400"}) {
    std::optional<double> value = parseNumber(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(*value, 0.0) << text;
    // The comparison above holds for 0.0 too; the sign bit is what tells the two zeros apart.
    EXPECT_TRUE(std::signbit(*value)) << text;
  }
}

struct FailingText {
  const char* description;
  std::string text;
};

class ParseNumberFails : public ::testing::TestWithParam<FailingText> {};

TEST_P(ParseNumberFails, GivesNothing) { EXPECT_FALSE(parseNumber(GetParam().text).has_value()) << GetParam().text; }

// Two literals are split so that an escape does not swallow the digits after it: "\xa0" would run
// on into "42", and "\0" followed by "5" would be the single octal escape \05. The length 3 keeps
// the NUL and the "5" in the string, so a parser that stopped at the NUL would wrongly return 3.
INSTANTIATE_TEST_SUITE_P(
    IncompleteSpacedOrForeign, ParseNumberFails,
    ::testing::Values(FailingText{"the empty text", ""}, FailingText{"a leading space", " 3.42"},
                      FailingText{"a trailing space", "3.42 "}, FailingText{"a decimal comma", "3,42"},
                      FailingText{"letters after digits", "12abc"}, FailingText{"letters alone", "abc"},
                      FailingText{"a sign alone", "-"}, FailingText{"a trailing line feed", "3.42\n"},
                      FailingText{"a leading tab", "\t1"}, FailingText{"a vertical tab", "1\v"},
                      FailingText{"a form feed", "1\f"}, FailingText{"a carriage return", "1\r"},
                      FailingText{"a no-break space inside",
                                  "3\xc2\xa0"
                                  "42"},
                      FailingText{"a full-width digit", "\xef\xbc\x93"},
                      FailingText{"an embedded NUL", std::string("3\0"
                                                                 "5",
                                                                 3)},
                      FailingText{"a hexadecimal prefix alone", "0x"}, FailingText{"an exponent without digits", "1e"},
                      FailingText{"a direction override before the digits", "\u202e3.42"},
                      FailingText{"a next-line control after them", "3.42\u0085"},
                      FailingText{"not a number left open", "nan("}, FailingText{"infinity and more", "infinityx"},
                      FailingText{"two points", "3..42"}, FailingText{"a sign after the exponent's", "1e+-3"}),
    DescribedCaseName{});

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
    // Must come before setlocale, which looks up LOCPATH when it loads the locale.
    setenv("LOCPATH", directory.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    directory_ = directory;
  }
  // The locale and the environment belong to the whole process, so both are put back; later tests
  // in it would otherwise parse and print with a decimal comma.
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
  // Proves that the comma locale is really in force. Without this the checks on parseNumber below
  // could pass under the "C" locale and show nothing.
  EXPECT_DOUBLE_EQ(std::strtod(comma, &end), 3.42);
  ASSERT_EQ(*end, '\0');

  EXPECT_EQ(parseNumber("3.42"), 3.42);
  EXPECT_FALSE(parseNumber("3,42").has_value());
}

}  // namespace
}  // namespace quillbar::testing
