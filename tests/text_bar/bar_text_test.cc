/*
 * Checks the three text conversions for bar output, each as a table of received and expected
 * strings. validText makes the bytes valid UTF-8 without NUL, oneLineText also replaces control
 * characters, and pangoMarkup escapes what markup would interpret. The cases of one function show
 * what it must leave alone as well as what it changes.
 */
#include "platform/linux/text_bar/bar_text.h"

#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::string_literals;
using platform::linux_desktop::oneLineText;
using platform::linux_desktop::pangoMarkup;
using platform::linux_desktop::validText;

const std::string kReplacement = "\uFFFD";

struct TextCase {
  const char* description;
  std::string received;
  std::string expected;
};

class ValidText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValidText, IsUtf8WithoutNul) { EXPECT_EQ(validText(GetParam().received), GetParam().expected); }

// Replacement goes byte by byte for invalid input: the cut sequence E2 82 gives two U+FFFD and the
// encoded surrogate ED A0 80 gives three. Line feed and escape are valid UTF-8 and pass. The s
// suffix keeps the text after the NUL, which a plain literal would lose on conversion.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValidText,
    ::testing::Values(
        TextCase{"price as sent", "Quillar: $3.42", "Quillar: $3.42"},
        TextCase{"right to left and emoji as sent", "\u05e9\u05dc\u05d5\u05dd \U0001F680",
                 "\u05e9\u05dc\u05d5\u05dd \U0001F680"},
        TextCase{"line feed and escape kept", "Quil\nlar\x1b[0m", "Quil\nlar\x1b[0m"},
        TextCase{"NUL replaced", "Quil\0lar: $3.42"s, "Quil" + kReplacement + "lar: $3.42"},
        TextCase{"stray continuation byte replaced", "Quil\x80lar", "Quil" + kReplacement + "lar"},
        TextCase{"cut sequence at the end replaced", "Quillar \xE2\x82", "Quillar " + kReplacement + kReplacement},
        TextCase{"encoded surrogate replaced", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        TextCase{"overlong slash replaced", "\xC0\xAF", kReplacement + kReplacement}),
    DescribedCaseName{});

class OneLineText : public ::testing::TestWithParam<TextCase> {};

TEST_P(OneLineText, HasNoControlCharacterLeft) { EXPECT_EQ(oneLineText(GetParam().received), GetParam().expected); }

// A valid control character gives one U+FFFD however many bytes it has: U+009B takes two bytes in
// UTF-8 but is replaced once, while "\r\n" is two characters and gives two. U+00A0 lies just past
// the C1 controls and is kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, OneLineText,
    ::testing::Values(TextCase{"price as sent", "Quillar: $3.42", "Quillar: $3.42"},
                      TextCase{"line feed and carriage return replaced", "Quil\r\nlar",
                               "Quil" + kReplacement + kReplacement + "lar"},
                      TextCase{"terminal escape replaced", "\x1b[31mQuillar", kReplacement + "[31mQuillar"},
                      TextCase{"delete and C1 control replaced", "Q\x7f\u009b", "Q" + kReplacement + kReplacement},
                      TextCase{"NUL and invalid bytes replaced", "Q\0\xFF"s, "Q" + kReplacement + kReplacement},
                      TextCase{"non breaking space kept", "3,42\u00a0$", "3,42\u00a0$"}),
    DescribedCaseName{});

class PangoMarkup : public ::testing::TestWithParam<TextCase> {};

TEST_P(PangoMarkup, ShowsTheTextAsItIs) { EXPECT_EQ(pangoMarkup(GetParam().received), GetParam().expected); }

// Control characters become hexadecimal references, so "\r\n" turns into &#xD; followed by a real
// line feed, the one control shown here that stays as it is.
INSTANTIATE_TEST_SUITE_P(Texts, PangoMarkup,
                         ::testing::Values(TextCase{"price as sent", "Quillar: $3.42", "Quillar: $3.42"},
                                           TextCase{"tags and ampersand as entities", "<b>Quil & lar</b>",
                                                    "&lt;b&gt;Quil &amp; lar&lt;/b&gt;"},
                                           TextCase{"quotes as entities", "\"Quil'lar\"", "&quot;Quil&apos;lar&quot;"},
                                           TextCase{"control character as reference", "Quil\x01lar", "Quil&#x1;lar"},
                                           TextCase{"line feed kept", "Quil\nlar", "Quil\nlar"},
                                           TextCase{"carriage return as reference", "Quil\r\nlar", "Quil&#xD;\nlar"}),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
