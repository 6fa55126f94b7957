/*
 * Checks the coin drawn at run time for size, transparency and byte order, and compares it with
 * the PNG icons in the source tree. A small PNG reader turns those files into the same ARGB
 * layout, so the two can be compared byte for byte. A last test checks how pixmaps are packed into
 * the D-Bus variant.
 */
#include "platform/linux/panel/coin_pixmap.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace quillbar::platform::linux_desktop {
namespace {

// Each byte passes through uint8_t first: where char is signed, a byte such as 0x89 would
// otherwise widen to a negative number and set the higher bits. The caller makes sure that four
// bytes exist at `at`.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// Reads the 8-bit RGBA, unfiltered PNGs that generate_coin_pngs.py writes
// (and nothing else) as ARGB, the IconPixmap's order.
std::optional<IconPixmap> readGeneratedPng(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // 33 bytes are the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data, 4
  // checksum), so the fixed offsets up to 25 below are in range.
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  std::int32_t width = static_cast<std::int32_t>(bigEndian(bytes, 16));
  std::int32_t height = static_cast<std::int32_t>(bigEndian(bytes, 20));
  // Bit depth 8 and colour type 6, which is RGBA.
  if (bytes[24] != 8 || bytes[25] != 6) return std::nullopt;
  std::string compressed;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    std::uint32_t length = bigEndian(bytes, at);
    // The compressed stream may be split over several IDAT chunks and can be inflated only once
    // they are joined.
    if (bytes.compare(at + 4, 4, "IDAT") == 0) compressed += bytes.substr(at + 8, length);
    at += 12 + length;
  }
  // Each row has a filter byte before its pixels: at 16 by 16 that is 65 bytes a row, 1040 in all.
  std::vector<unsigned char> rows(static_cast<std::size_t>(height * (1 + 4 * width)));
  uLongf size = rows.size();
  if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
      size != rows.size()) {
    return std::nullopt;
  }
  IconPixmap pixmap{width, height, {}};
  for (std::int32_t row = 0; row < height; ++row) {
    const unsigned char* line = &rows[static_cast<std::size_t>(row * (1 + 4 * width))];
    if (line[0] != 0) return std::nullopt;
    for (std::int32_t column = 0; column < width; ++column) {
      const unsigned char* rgba = line + 1 + 4 * column;
      pixmap.argb.insert(pixmap.argb.end(), {rgba[3], rgba[0], rgba[1], rgba[2]});
    }
  }
  return pixmap;
}

// Alpha is a pixel's first byte: column 3, row 11 of a 22-pixel coin is at 4 * (11 * 22 + 3) =
// 980.
std::uint8_t alphaAt(const IconPixmap& pixmap, int column, int row) {
  return pixmap.argb[static_cast<std::size_t>(4 * (row * pixmap.width + column))];
}

TEST(CoinPixmap, HasExactlyFourBytesAPixelAtEverySize) {
  for (std::int32_t size : {1, 16, 22, 48, 64}) {
    IconPixmap pixmap = coinPixmap(size);
    EXPECT_EQ(pixmap.width, size);
    EXPECT_EQ(pixmap.height, size);
    EXPECT_EQ(pixmap.argb.size(), static_cast<std::size_t>(4 * size * size)) << size;
  }
}

TEST(CoinPixmap, IsARoundCoinOnATransparentSquare) {
  IconPixmap pixmap = coinPixmap(22);
  for (auto [column, row] : {std::pair{0, 0}, {21, 0}, {0, 21}, {21, 21}}) {
    EXPECT_EQ(alphaAt(pixmap, column, row), 0) << column << "," << row;
  }
  // Alpha comes first: an RGBA mix-up would show the rim's blue here.
  EXPECT_EQ(alphaAt(pixmap, 11, 1), 255);
  EXPECT_EQ(alphaAt(pixmap, 3, 11), 255);
}

TEST(CoinPixmap, IsTheSameArtworkAsTheCommittedPngs) {
  for (std::int32_t size : {16, 22, 24, 32, 48}) {
    std::string path = std::string(QUILLBAR_SOURCE_ICONS_DIR) + "/hicolor/" + std::to_string(size) + "x" +
                       std::to_string(size) + "/apps/quillbar.png";
    std::optional<IconPixmap> png = readGeneratedPng(path);
    ASSERT_TRUE(png) << path << " is not what generate_coin_pngs.py writes";
    IconPixmap drawn = coinPixmap(size);
    EXPECT_EQ(png->width, size);
    EXPECT_EQ(png->argb, drawn.argb) << "redraw with generate_coin_pngs.py, or bring coin_pixmap.cc in step: " << path;
  }
}

TEST(IconPixmapsVariant, KeepsEachPixmapsSizeAndBytes) {
  IconPixmap pixmap{2, 1, {255, 1, 2, 3, 0, 4, 5, 6}};
  VariantPointer variant = iconPixmapsVariant({pixmap});
  gchar* text = g_variant_print(variant.get(), FALSE);
  EXPECT_STREQ(text, "[(2, 1, [0xff, 0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06])]");
  g_free(text);
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
