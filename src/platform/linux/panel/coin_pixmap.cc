/*
 * Draws a round coin with a ring and a diagonal tail on it as ARGB bytes, and packs such pictures
 * into a D-Bus variant. coinPixmap visits the pixels row by row, appendPixel averages a grid of
 * sample points for each, and colourAt decides the colour of one point. Nothing is kept between
 * calls.
 */
#include "platform/linux/panel/coin_pixmap.h"

#include <array>
#include <cmath>
#include <optional>

namespace quillbar::platform::linux_desktop {
namespace {

using Colour = std::array<int, 3>;

// Keep in step with generate_coin_pngs.py: a panel test compares the two.
constexpr double kGrid = 32.0;
// In grid units, not pixels, as are the lengths below, so the shapes scale with the requested
// size.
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

// The topmost shape wins, so the tests run from the mark down to the rim; with the rim tested
// first, its larger disc would hide the rest. None means outside the coin.
std::optional<Colour> colourAt(double x, double y) {
  double offsetX = x - kCentre;
  double offsetY = y - kCentre;
  double distanceSquared = offsetX * offsetX + offsetY * offsetY;
  // Turns the axes by 45 degrees about the tail's start, so the slanted tail becomes a plain
  // rectangle test.
  double along = ((x - kTailStart) + (y - kTailStart)) / std::sqrt(2.0);
  double across = ((x - kTailStart) - (y - kTailStart)) / std::sqrt(2.0);
  if (0.0 <= along && along <= kTailLength && std::abs(across) <= kTailHalfWidth) return kMarkColour;
  if (kMarkInnerRadius * kMarkInnerRadius <= distanceSquared &&
      distanceSquared <= kMarkOuterRadius * kMarkOuterRadius) {
    return kMarkColour;
  }
  if (distanceSquared <= kFaceRadius * kFaceRadius) return kFaceColour;
  if (distanceSquared <= kRimRadius * kRimRadius) return kRimColour;
  return std::nullopt;
}

// Appends one pixel's A, R, G, B, averaged over its samples.
void appendPixel(std::int32_t size, int column, int row, std::vector<std::uint8_t>& argb) {
  int covered = 0;
  Colour sums{0, 0, 0};
  for (int sampleRow = 0; sampleRow < kSamples; ++sampleRow) {
    for (int sampleColumn = 0; sampleColumn < kSamples; ++sampleColumn) {
      // Samples sit at the centres of their cells: at size 32, column 0 is sampled at x = 0.125,
      // 0.375, 0.625 and 0.875.
      double x = (column + (sampleColumn + 0.5) / kSamples) * kGrid / size;
      double y = (row + (sampleRow + 0.5) / kSamples) * kGrid / size;
      std::optional<Colour> colour = colourAt(x, y);
      if (!colour) continue;
      ++covered;
      for (int channel = 0; channel < 3; ++channel) sums[channel] += (*colour)[channel];
    }
  }
  constexpr int kTotal = kSamples * kSamples;
  if (covered == 0) {
    argb.insert(argb.end(), 4, 0);
    return;
  }
  // Integer division rounded to nearest: 8 of 16 samples covered give (4080 + 16) / 32 = 128.
  argb.push_back(static_cast<std::uint8_t>((2 * 255 * covered + kTotal) / (2 * kTotal)));
  // Divided by the covered samples only, so edge pixels keep their full colour and alpha alone
  // carries the coverage.
  for (int sum : sums) argb.push_back(static_cast<std::uint8_t>((2 * sum + covered) / (2 * covered)));
}

}  // namespace

IconPixmap coinPixmap(std::int32_t size) {
  IconPixmap pixmap{size, size, {}};
  pixmap.argb.reserve(static_cast<std::size_t>(4 * size * size));
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) appendPixel(size, column, row, pixmap.argb);
  }
  return pixmap;
}

VariantPointer iconPixmapsVariant(const std::vector<IconPixmap>& pixmaps) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const IconPixmap& pixmap : pixmaps) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1);
    // The @ puts the finished byte array in as it is, and the builder takes over its floating
    // reference.
    g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
  }
  return adoptVariant(g_variant_builder_end(&builder));
}

}  // namespace quillbar::platform::linux_desktop
