#include "platform/linux/panel/coin_pixmap.h"

#include <array>
#include <cstddef>
#include <numbers>
#include <utility>

namespace quillbar::platform::linux_desktop {
namespace {

using Colour = std::array<int, 3>;

// Keep in step with generate_coin_pngs.py: a panel test compares the two.
constexpr double kGrid = 32.0;
constexpr double kCentre = 16.0;
constexpr double kRimRadius = 15.0;
constexpr double kFaceRadius = 12.5;
constexpr double kMarkInnerRadius = 4.5;
constexpr double kMarkOuterRadius = 7.5;
constexpr double kTailStart = 18.5;
constexpr double kTailLength = 6.5;
constexpr double kTailHalfWidth = 1.5;
constexpr Colour kRimColour{0xB7, 0x79, 0x1F};
constexpr Colour kFaceColour{0xF6, 0xC7, 0x44};
constexpr Colour kMarkColour{0x8A, 0x5A, 0x12};
constexpr int kSamples = 4;
// std::sqrt(2.0), which is not constexpr.
constexpr double kSquareRootOfTwo = std::numbers::sqrt2;

constexpr double magnitude(double value) { return value < 0.0 ? -value : value; }

// The colour of the coin at (x, y) of the 32 × 32 grid; null outside it.
constexpr const Colour* colourAt(double x, double y) {
  double offsetX = x - kCentre;
  double offsetY = y - kCentre;
  double distanceSquared = offsetX * offsetX + offsetY * offsetY;
  double along = ((x - kTailStart) + (y - kTailStart)) / kSquareRootOfTwo;
  double across = ((x - kTailStart) - (y - kTailStart)) / kSquareRootOfTwo;
  if (0.0 <= along && along <= kTailLength && magnitude(across) <= kTailHalfWidth) return &kMarkColour;
  if (kMarkInnerRadius * kMarkInnerRadius <= distanceSquared &&
      distanceSquared <= kMarkOuterRadius * kMarkOuterRadius) {
    return &kMarkColour;
  }
  if (distanceSquared <= kFaceRadius * kFaceRadius) return &kFaceColour;
  if (distanceSquared <= kRimRadius * kRimRadius) return &kRimColour;
  return nullptr;
}

// Writes one pixel's A, R, G, B, averaged over its samples, at argb.
constexpr void drawPixel(std::int32_t size, int column, int row, std::uint8_t* argb) {
  int covered = 0;
  Colour sums{0, 0, 0};
  for (int sampleRow = 0; sampleRow < kSamples; ++sampleRow) {
    for (int sampleColumn = 0; sampleColumn < kSamples; ++sampleColumn) {
      double x = (column + (sampleColumn + 0.5) / kSamples) * kGrid / size;
      double y = (row + (sampleRow + 0.5) / kSamples) * kGrid / size;
      const Colour* colour = colourAt(x, y);
      if (colour == nullptr) continue;
      ++covered;
      for (int channel = 0; channel < 3; ++channel) sums[channel] += (*colour)[channel];
    }
  }
  constexpr int kTotal = kSamples * kSamples;
  if (covered == 0) {
    for (int byte = 0; byte < 4; ++byte) argb[byte] = 0;
    return;
  }
  argb[0] = static_cast<std::uint8_t>((2 * 255 * covered + kTotal) / (2 * kTotal));
  for (int channel = 0; channel < 3; ++channel) {
    argb[1 + channel] = static_cast<std::uint8_t>((2 * sums[channel] + covered) / (2 * covered));
  }
}

constexpr void drawCoin(std::int32_t size, std::uint8_t* argb) {
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) drawPixel(size, column, row, argb + 4 * (row * size + column));
  }
}

// One row as a constant of its own: compilers bound the work of each
// constant's evaluation, and a whole 48 × 48 coin exceeds clang's bound.
template <std::int32_t kSize, int kRow>
constexpr auto kDrawnRow = [] {
  std::array<std::uint8_t, 4 * kSize> argb{};
  for (int column = 0; column < kSize; ++column) drawPixel(kSize, column, kRow, argb.data() + 4 * column);
  return argb;
}();

template <std::int32_t kSize, int... kRows>
constexpr std::array<std::uint8_t, 4 * kSize * kSize> joinedRows(std::integer_sequence<int, kRows...>) {
  std::array<std::uint8_t, 4 * kSize * kSize> argb{};
  std::size_t at = 0;
  for (const auto& row : {kDrawnRow<kSize, kRows>...}) {
    for (std::uint8_t byte : row) argb[at++] = byte;
  }
  return argb;
}

// The sizes the status item sends, drawn when quillbar is built: drawn at
// start, they took most of a millisecond on the way to the first request.
constexpr auto kCoin22 = joinedRows<22>(std::make_integer_sequence<int, 22>());
constexpr auto kCoin48 = joinedRows<48>(std::make_integer_sequence<int, 48>());

template <std::size_t kBytes>
IconPixmap pixmapOf(std::int32_t size, const std::array<std::uint8_t, kBytes>& argb) {
  return {size, size, {argb.begin(), argb.end()}};
}

}  // namespace

IconPixmap coinPixmap(std::int32_t size) {
  if (size == 22) return pixmapOf(size, kCoin22);
  if (size == 48) return pixmapOf(size, kCoin48);
  IconPixmap pixmap{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(4 * size * size))};
  drawCoin(size, pixmap.argb.data());
  return pixmap;
}

VariantPointer iconPixmapsVariant(const std::vector<IconPixmap>& pixmaps) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const IconPixmap& pixmap : pixmaps) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
  }
  return adoptVariant(g_variant_builder_end(&builder));
}

}  // namespace quillbar::platform::linux_desktop
