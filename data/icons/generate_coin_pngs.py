#!/usr/bin/env python3
"""Draws quillbar's coin into hicolor/<N>x<N>/apps/quillbar.png.

Uses only the standard library, so any machine with python3 can redraw the
icons. The shapes are those of hicolor/scalable/apps/quillbar.svg, and the
C++ IconPixmap (src/platform/linux/panel/coin_pixmap.cc) draws them the same
way, sample for sample; a panel test compares the two, so change all three
together.

Run from anywhere:  python3 data/icons/generate_coin_pngs.py
"""

import math
import pathlib
import struct
import zlib

SIZES = (16, 22, 24, 32, 48)

# The artwork on a 32 x 32 grid, centred at (16, 16).
GRID = 32.0
CENTRE = 16.0
RIM_RADIUS = 15.0
FACE_RADIUS = 12.5
MARK_INNER_RADIUS = 4.5
MARK_OUTER_RADIUS = 7.5
TAIL_START = 18.5
TAIL_LENGTH = 6.5
TAIL_HALF_WIDTH = 1.5
RIM_COLOUR = (0xB7, 0x79, 0x1F)
FACE_COLOUR = (0xF6, 0xC7, 0x44)
MARK_COLOUR = (0x8A, 0x5A, 0x12)
# Samples per pixel along each axis.
SAMPLES = 4


def colour_at(x, y):
    """The colour of the artwork at a grid point, or None outside the coin."""
    offset_x = x - CENTRE
    offset_y = y - CENTRE
    distance_squared = offset_x * offset_x + offset_y * offset_y
    # The tail of the "Q" runs down and to the right from the mark's ring.
    along = ((x - TAIL_START) + (y - TAIL_START)) / math.sqrt(2.0)
    across = ((x - TAIL_START) - (y - TAIL_START)) / math.sqrt(2.0)
    if 0.0 <= along <= TAIL_LENGTH and abs(across) <= TAIL_HALF_WIDTH:
        return MARK_COLOUR
    if MARK_INNER_RADIUS * MARK_INNER_RADIUS <= distance_squared <= MARK_OUTER_RADIUS * MARK_OUTER_RADIUS:
        return MARK_COLOUR
    if distance_squared <= FACE_RADIUS * FACE_RADIUS:
        return FACE_COLOUR
    if distance_squared <= RIM_RADIUS * RIM_RADIUS:
        return RIM_COLOUR
    return None


def pixel(size, column, row):
    """(red, green, blue, alpha) of one pixel, averaged over its samples."""
    covered = 0
    sums = [0, 0, 0]
    for sample_row in range(SAMPLES):
        for sample_column in range(SAMPLES):
            x = (column + (sample_column + 0.5) / SAMPLES) * GRID / size
            y = (row + (sample_row + 0.5) / SAMPLES) * GRID / size
            colour = colour_at(x, y)
            if colour is None:
                continue
            covered += 1
            for channel in range(3):
                sums[channel] += colour[channel]
    total = SAMPLES * SAMPLES
    if covered == 0:
        return (0, 0, 0, 0)
    # Integer rounding, so that the C++ drawing gives the very same bytes.
    red, green, blue = ((2 * value + covered) // (2 * covered) for value in sums)
    alpha = (2 * 255 * covered + total) // (2 * total)
    return (red, green, blue, alpha)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(size):
    rows = bytearray()
    for row in range(size):
        rows.append(0)  # filter type "none"
        for column in range(size):
            rows.extend(pixel(size, column, row))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + png_chunk(b"IEND", b""))


def main():
    theme = pathlib.Path(__file__).resolve().parent / "hicolor"
    for size in SIZES:
        target = theme / f"{size}x{size}" / "apps" / "quillbar.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png_bytes(size))
        print(target)


if __name__ == "__main__":
    main()
