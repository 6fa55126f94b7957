/*
 * Checks the value and the GVariant type that statusItemProperty() gives for each property name,
 * from a state of text, icon theme folder and pixmaps. No bus is needed, as the function only maps
 * a name and a state to a value. The cases cover a full state, one without text yet, a text with a
 * NUL and the layout of the icon data.
 */
#include "platform/linux/panel/status_notifier_item_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "panel/printed_variant.h"

namespace quillbar::platform::linux_desktop {
namespace {

TEST(StatusItemProperty, EveryPropertyHasTheValueHostsNeed) {
  StatusItemState state{"Quillar: $1_234.50", "/opt/icons", {coinPixmap(2)}};
  struct Case {
    const char* name;
    const char* expected;
  };
  // The printed form tells the types apart: a bare 0 is an int32, while uint32 and objectpath are
  // spelled out. Activate is a method and no property, so it gives nothing, like an unknown name.
  const Case cases[] = {
      {"Category", "'ApplicationStatus'"},
      {"Id", "'quillbar'"},
      {"Title", "'Quillar: $1_234.50'"},
      {"Status", "'Active'"},
      {"WindowId", "0"},
      {"IconName", "'quillbar'"},
      {"IconThemePath", "'/opt/icons'"},
      {"OverlayIconName", "''"},
      {"AttentionIconName", "''"},
      {"ToolTip", "('quillbar', @a(iiay) [], 'Quillar: $1_234.50', '')"},
      {"ItemIsMenu", "true"},
      {"Menu", "objectpath '/MenuBar'"},
      {"XAyatanaLabel", "'Quillar: $1_234.50'"},
      {"XAyatanaLabelGuide", "'Quillar: $00,000.00'"},
      {"XAyatanaOrderingIndex", "uint32 0"},
      {"Activate", "(null)"},
      {"NoSuchProperty", "(null)"},
  };
  for (const Case& example : cases)
    EXPECT_EQ(printed(statusItemProperty(example.name, state)), example.expected) << example.name;
}

TEST(StatusItemProperty, BeforeAnyTextTheTitleIsTheProgramAndTheLabelEmpty) {
  // No text at all differs from an empty one: the title then falls back to the program's name.
  StatusItemState state{std::nullopt, "", {}};
  EXPECT_EQ(printed(statusItemProperty("Title", state)), "'quillbar'");
  EXPECT_EQ(printed(statusItemProperty("ToolTip", state)), "('quillbar', @a(iiay) [], 'quillbar', '')");
  EXPECT_EQ(printed(statusItemProperty("XAyatanaLabel", state)), "''");
}

// D-Bus strings end at a NUL: a received one must not cut the price off.
TEST(StatusItemProperty, ANulInTheTextIsCarriedAsAReplacementCharacter) {
  // The length keeps the NUL in the string: four characters, the NUL and ten more make 15.
  StatusItemState state{std::string("Quil\0lar: $3.42", 15), "", {}};
  for (const char* name : {"Title", "XAyatanaLabel"}) {
    VariantPointer value = statusItemProperty(name, state);
    ASSERT_TRUE(value) << name;
    EXPECT_STREQ(g_variant_get_string(value.get(), nullptr), "Quil\uFFFDlar: $3.42") << name;
  }
}

TEST(StatusItemProperty, IconPixmapHoldsEachSizeWithExactlyFourBytesAPixel) {
  StatusItemState state{std::nullopt, "", {coinPixmap(22), coinPixmap(48)}};
  VariantPointer pixmaps = statusItemProperty("IconPixmap", state);
  ASSERT_TRUE(pixmaps);
  ASSERT_STREQ(g_variant_get_type_string(pixmaps.get()), "a(iiay)");
  ASSERT_EQ(g_variant_n_children(pixmaps.get()), 2u);
  // Each size is checked against its own width and height: 22 by 22 pixels need 1936 bytes, 48 by
  // 48 need 9216.
  for (gsize index = 0; index < 2; ++index) {
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    // The @ in the format hands out a new reference to the byte array, which is released below.
    g_variant_get_child(pixmaps.get(), index, "(ii@ay)", &width, &height, &bytes);
    EXPECT_EQ(g_variant_n_children(bytes), static_cast<gsize>(4 * width * height)) << width << "x" << height;
    g_variant_unref(bytes);
  }
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
