/*
 * Checks how dbusmenuLabel() turns a title into a menu label: underscores are doubled, a NUL is
 * replaced and the rest passes through unchanged.
 */
#include "platform/linux/panel/dbusmenu_label.h"

#include <gtest/gtest.h>

namespace quillbar::platform::linux_desktop {
namespace {

TEST(DbusmenuLabel, DoublesEveryUnderscoreAndKeepsAllElse) {
  struct Case {
    const char* title;
    const char* label;
  };
  const Case cases[] = {
      {"", ""},
      {"Quit", "Quit"},
      {"_", "__"},
      {"Rank_1", "Rank__1"},
      {"a__b", "a____b"},
      {"_lead and trail_", "__lead and trail__"},
      {"Market Cap: $1,234.00", "Market Cap: $1,234.00"},
      {"Ünï_cödé €", "Ünï__cödé €"},
  };
  for (const Case& example : cases)
    EXPECT_EQ(dbusmenuLabel(example.title), example.label) << "title: " << example.title;
}

TEST(DbusmenuLabel, CarriesANulAsAReplacementCharacterSoTheRestStaysVisible) {
  // The length is given because a bare literal would end at its NUL: five characters, the NUL and
  // two more make 8.
  EXPECT_EQ(dbusmenuLabel(std::string("Rank:\0_7", 8)), "Rank:\uFFFD__7");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
