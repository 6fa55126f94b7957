#pragma once

#include <cstdint>
#include <vector>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

// A square picture as StatusNotifierItem sends it: 4 bytes a pixel, A, R, G,
// B in that (network) order, rows top to bottom.
struct IconPixmap {
  std::int32_t width;
  std::int32_t height;
  std::vector<std::uint8_t> argb;
};

// quillbar's coin, drawn at size × size from the shapes of quillbar.svg the
// same way data/icons/generate_coin_pngs.py draws the PNGs.
IconPixmap coinPixmap(std::int32_t size);

// The a(iiay) of an IconPixmap property.
VariantPointer iconPixmapsVariant(const std::vector<IconPixmap>& pixmaps);

}  // namespace quillbar::platform::linux_desktop
