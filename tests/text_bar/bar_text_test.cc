#include "platform/linux/text_bar/bar_text.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace quillbar::platform::linux_desktop {
namespace {

using namespace std::string_literals;

const std::string kReplacement = "\uFFFD";

struct TextCase {
  const char* name;
  std::string received;
  std::string expected;
};

void PrintTo(const TextCase& text, std::ostream* out) { *out << text.name; }

std::string caseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class ValidText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValidText, IsUtf8WithoutNul) { EXPECT_EQ(validText(GetParam().received), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Texts, ValidText,
    ::testing::Values(TextCase{"PriceAsSent", "Quillar: $3.42", "Quillar: $3.42"},
                      TextCase{"RightToLeftAndEmojiAsSent", "\u05e9\u05dc\u05d5\u05dd \U0001F680",
                               "\u05e9\u05dc\u05d5\u05dd \U0001F680"},
                      TextCase{"LineFeedAndEscapeKept", "Quil\nlar\x1b[0m", "Quil\nlar\x1b[0m"},
                      TextCase{"NulReplaced", "Quil\0lar: $3.42"s, "Quil" + kReplacement + "lar: $3.42"},
                      TextCase{"StrayContinuationByteReplaced", "Quil\x80lar", "Quil" + kReplacement + "lar"},
                      TextCase{"CutSequenceAtTheEndReplaced", "Quillar \xE2\x82",
                               "Quillar " + kReplacement + kReplacement},
                      TextCase{"EncodedSurrogateReplaced", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
                      TextCase{"OverlongSlashReplaced", "\xC0\xAF", kReplacement + kReplacement}),
    caseName);

class OneLineText : public ::testing::TestWithParam<TextCase> {};

TEST_P(OneLineText, HasNoControlCharacterLeft) { EXPECT_EQ(oneLineText(GetParam().received), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Texts, OneLineText,
    ::testing::Values(TextCase{"PriceAsSent", "Quillar: $3.42", "Quillar: $3.42"},
                      TextCase{"LineFeedAndCarriageReturnReplaced", "Quil\r\nlar",
                               "Quil" + kReplacement + kReplacement + "lar"},
                      TextCase{"TerminalEscapeReplaced", "\x1b[31mQuillar", kReplacement + "[31mQuillar"},
                      TextCase{"DeleteAndC1ControlReplaced", "Q\x7f\u009b", "Q" + kReplacement + kReplacement},
                      TextCase{"NulAndInvalidBytesReplaced", "Q\0\xFF"s, "Q" + kReplacement + kReplacement},
                      TextCase{"NonBreakingSpaceKept", "3,42\u00a0$", "3,42\u00a0$"}),
    caseName);

class PangoMarkup : public ::testing::TestWithParam<TextCase> {};

TEST_P(PangoMarkup, ShowsTheTextAsItIs) { EXPECT_EQ(pangoMarkup(GetParam().received), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Texts, PangoMarkup,
                         ::testing::Values(TextCase{"PriceAsSent", "Quillar: $3.42", "Quillar: $3.42"},
                                           TextCase{"TagsAndAmpersandAsEntities", "<b>Quil & lar</b>",
                                                    "&lt;b&gt;Quil &amp; lar&lt;/b&gt;"},
                                           TextCase{"QuotesAsEntities", "\"Quil'lar\"", "&quot;Quil&apos;lar&quot;"},
                                           TextCase{"ControlCharacterAsReference", "Quil\x01lar", "Quil&#x1;lar"},
                                           TextCase{"LineFeedKept", "Quil\nlar", "Quil\nlar"},
                                           TextCase{"CarriageReturnAsReference", "Quil\r\nlar", "Quil&#xD;\nlar"}),
                         caseName);

}  // namespace
}  // namespace quillbar::platform::linux_desktop
