#!/usr/bin/env python3
"""Draws the application icon, a hard disk with a bar chart, and writes it as
a Windows .ico file with nine images in this order: 48, 32 and 16 pixels at
4 bits per pixel, the same at 8 bits per pixel, the same at 24 bits per
pixel. Every image is a classic bitmap (BITMAPINFOHEADER, no compression)
followed by its 1-bit AND mask.

Usage: make_icon.py OUTPUT.ico   (python3 standard library only)
"""

import struct
import sys

SIZES = (48, 32, 16)
DEPTHS = (4, 8, 24)
SUPERSAMPLING = 4

# The 16 colours of the standard Windows palette.
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette_256():
    """The 16 standard colours, a 6x6x6 colour cube and 24 greys."""
    colours = list(PALETTE_16)
    steps = (0, 51, 102, 153, 204, 255)
    colours += [(r, g, b) for r in steps for g in steps for b in steps]
    colours += [(8 + 10 * i, 8 + 10 * i, 8 + 10 * i) for i in range(24)]
    assert len(colours) == 256
    return colours


# The glyph, in coordinates from 0 to 1 (x to the right, y downwards).
DISK_CENTRE = (0.42, 0.44)
DISK_RADIUS = 0.40
BARS = (  # left, right, top, colour, colour from the 16-colour palette
    (0.55, 0.68, 0.66, (40, 170, 60), (0, 128, 0)),
    (0.70, 0.83, 0.50, (245, 190, 30), (255, 255, 0)),
    (0.85, 0.98, 0.32, (225, 70, 40), (255, 0, 0)),
)
BAR_BOTTOM = 0.98
OUTLINE = (20, 24, 32)


def sample(x, y, classic):
    """The colour of the glyph at (x, y), or None where it is transparent.
    `classic` keeps to colours of the 16-colour palette."""
    outline = (0, 0, 0) if classic else OUTLINE
    for left, right, top, colour, classic_colour in BARS:
        if left <= x <= right and top <= y <= BAR_BOTTOM:
            edge = min(x - left, right - x, y - top, BAR_BOTTOM - y)
            if edge < 0.035:
                return outline
            return classic_colour if classic else colour
    dx, dy = x - DISK_CENTRE[0], y - DISK_CENTRE[1]
    distance = (dx * dx + dy * dy) ** 0.5
    if distance > DISK_RADIUS:
        return None
    if distance > DISK_RADIUS - 0.045:
        return outline
    if distance < 0.035:
        return outline
    if distance < 0.10:
        return (192, 192, 192) if classic else (205, 208, 215)  # hub
    # The platter, lighter towards the upper left, with one track ring.
    shade = max(0.0, min(1.0, 0.5 - (dx + dy) * 0.9))
    if classic:
        return (0, 0, 255) if shade > 0.45 else (0, 0, 128)
    if abs(distance - 0.24) < 0.015:
        return (40, 70, 120)
    base, light = (45, 85, 150), (120, 165, 225)
    return tuple(round(b + (l - b) * shade) for b, l in zip(base, light))


def render(size, classic):
    """Rows of pixels, top row first: an (r, g, b) tuple or None."""
    rows = []
    n = SUPERSAMPLING
    for py in range(size):
        row = []
        for px in range(size):
            hits = []
            for sy in range(n):
                for sx in range(n):
                    colour = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size,
                                    classic)
                    if colour is not None:
                        hits.append(colour)
            if 2 * len(hits) < n * n:
                row.append(None)
            else:
                row.append(tuple(round(sum(c[i] for c in hits) / len(hits)) for i in range(3)))
        rows.append(row)
    return rows


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def image_bytes(size, depth):
    rows = render(size, classic=depth == 4)
    palette = {4: PALETTE_16, 8: palette_256(), 24: None}[depth]
    colour_rows = []
    mask_rows = []
    for row in reversed(rows):  # bottom-up
        if depth == 24:
            data = bytearray()
            for pixel in row:
                r, g, b = pixel if pixel is not None else (0, 0, 0)
                data += bytes((b, g, r))
        else:
            indices = [nearest(palette, p) if p is not None else 0 for p in row]
            if depth == 8:
                data = bytearray(indices)
            else:
                data = bytearray((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        colour_rows.append(padded(bytes(data)))
        bits = bytearray((size + 7) // 8)
        for x, pixel in enumerate(row):
            if pixel is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(padded(bytes(bits)))
    xor = b"".join(colour_rows)
    mask = b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, depth, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    table = b""
    if palette is not None:
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + xor + mask


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [(size, depth, image_bytes(size, depth)) for depth in DEPTHS for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, depth, data in images:
        colours = 16 if depth == 4 else 0
        entries += struct.pack("<BBBBHHII", size, size, colours, 0, 1, depth, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + entries + b"".join(data for _, _, data in images))


if __name__ == "__main__":
    main()
