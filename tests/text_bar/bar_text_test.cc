/*
 * Checks that pangoMarkup turns received text into markup that displays as the same text, with
 * ordinary characters unchanged and the five special ones as entities.
 */
#include "platform/linux/text_bar/bar_text.h"

#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using platform::linux_desktop::pangoMarkup;

struct TextCase {
  const char* description;
  std::string received;
  std::string expected;
};

class PangoMarkup : public ::testing::TestWithParam<TextCase> {};

TEST_P(PangoMarkup, ShowsTheTextAsItIs) { EXPECT_EQ(pangoMarkup(GetParam().received), GetParam().expected); }

// The second case also fixes the order of escaping: an ampersand replaced after the angle brackets
// would escape their entities a second time.
INSTANTIATE_TEST_SUITE_P(Texts, PangoMarkup,
                         ::testing::Values(TextCase{"price as sent", "Quillar: $3.42", "Quillar: $3.42"},
                                           TextCase{"tags and ampersand as entities", "<b>Quil & lar</b>",
                                                    "&lt;b&gt;Quil &amp; lar&lt;/b&gt;"},
                                           TextCase{"quotes as entities", "\"Quil'lar\"", "&quot;Quil&apos;lar&quot;"}),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
