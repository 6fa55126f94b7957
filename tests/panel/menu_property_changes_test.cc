/*
 * Compares two lists of menu items and checks the arguments built for dbusmenu's
 * ItemsPropertiesUpdated signal: first the properties with new values, then the names of those
 * that went back to their defaults, or nothing when there is no change to tell.
 */
#include "platform/linux/panel/menu_property_changes.h"

#include <gtest/gtest.h>

#include <string>

#include "panel/printed_variant.h"

namespace quillbar::platform::linux_desktop {
namespace {

MenuItem labelled(std::int32_t id, const char* label) { return MenuItem{id, {{"label", std::string(label)}}}; }
MenuItem unlabelled(std::int32_t id) { return MenuItem{id, {}}; }

TEST(ItemsPropertiesUpdatedArguments, TellsWhatChangedAndWhatWentBackToItsDefault) {
  struct Case {
    const char* what;
    std::vector<MenuItem> before;
    std::vector<MenuItem> after;
    const char* expected;
  };
  // Only ids in both lists count: 7 giving way to 9 is no property change. An emptied title is
  // listed as removed, since an item without a label has the default.
  const Case cases[] = {
      {"nothing changed", {rootMenuItem(), labelled(7, "a")}, {rootMenuItem(), labelled(7, "a")}, "(null)"},
      {"a new title",
       {labelled(7, "a"), labelled(8, "b")},
       {labelled(7, "a"), labelled(8, "c")},
       "([(8, {'label': <'c'>})], @a(ias) [])"},
      {"a title emptied", {labelled(7, "a")}, {unlabelled(7)}, "(@a(ia{sv}) [], [(7, ['label'])])"},
      {"a first title", {unlabelled(7)}, {labelled(7, "x__y")}, "([(7, {'label': <'x__y'>})], @a(ias) [])"},
      {"items that came or went", {labelled(7, "a")}, {labelled(9, "b")}, "(null)"},
  };
  for (const Case& example : cases) {
    EXPECT_EQ(printed(itemsPropertiesUpdatedArguments(example.before, example.after)), example.expected)
        << example.what;
  }
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
