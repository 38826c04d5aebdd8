#!/usr/bin/env python3
"""Draws the main icon, velkaro.ico: one 32x32 image in the 16 standard colours.

A plot of farmland, its corners joined by a surveyed boundary, with a
positioning pin on one corner. Run it again after changing the drawing.

Beside the ICO it writes the PNG files that Linux desktops take from the icon
theme: icons/velkaro-32.png with the very same pixels, and larger renderings of
the same design, each pixel repeated as a block (nearest-neighbour scaling), so
that menus and software centres show the icon crisp at the size they ask for.
"""
import os
import struct
import sys
import zlib

# The 16 colours of the standard palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, GREY, RED, GREEN, YELLOW, WHITE = 0, 2, 8, 9, 10, 11, 15
SIZE = 32
CLEAR = None

PLOT = [(3, 12), (20, 5), (29, 17), (13, 29)]  # corners of the plot, clockwise


def inside(x, y, polygon):
    """Even-odd rule at the pixel's centre."""
    px, py = x + 0.5, y + 0.5
    result = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > py) != (y2 > py):
            if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                result = not result
    return result


def line(image, a, b, colour):
    (x1, y1), (x2, y2) = a, b
    steps = max(abs(x2 - x1), abs(y2 - y1))
    for i in range(steps + 1):
        x = round(x1 + (x2 - x1) * i / steps)
        y = round(y1 + (y2 - y1) * i / steps)
        image[y][x] = colour


def draw():
    image = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if inside(x, y, PLOT):
                # Furrows run across the field.
                image[y][x] = DARK_GREEN if (x + 2 * y) % 7 == 0 else GREEN
    for a, b in zip(PLOT, PLOT[1:] + PLOT[:1]):
        line(image, a, b, BLACK)
    for x, y in PLOT[1:]:
        for dx, dy in [(0, 0), (1, 0), (0, 1), (-1, 0), (0, -1)]:
            image[y + dy][x + dx] = YELLOW if (dx, dy) != (0, 0) else BLACK
    # The pin on the first corner: a red head with a white eye, and its point.
    px, py = PLOT[0]
    for y in range(py - 11, py - 2):
        for x in range(px - 4, px + 5):
            if 0 <= x < SIZE and (x - px) ** 2 + (y - (py - 7)) ** 2 <= 16:
                image[y][x] = RED
    for y in range(py - 3, py + 1):
        image[y][px] = BLACK
    for x, y in [(px, py - 8), (px + 1, py - 8), (px, py - 7), (px + 1, py - 7)]:
        image[y][x] = WHITE
    image[py - 11][px - 1] = GREY
    return image


def ico(image):
    colour_rows = []
    mask_rows = []
    for row in reversed(image):  # bitmaps are stored bottom-up
        indices = [0 if c is CLEAR else c for c in row]
        colour_rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c is CLEAR else 0)
        mask_rows.append(bits.to_bytes(SIZE // 8, "big"))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    pixels = b"".join(colour_rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    body = header + palette + pixels
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(body), 6 + 16)
    return directory + entry + body


# The sizes of the PNG renderings, in pixels; the first is the ICO's own.
PNG_SIZES = [32, 48, 64, 128, 256]


def png(image, size):
    """The image scaled to size x size by nearest neighbour, as an RGBA PNG."""
    rows = []
    for y in range(size):
        source = image[y * SIZE // size]
        row = bytearray([0])  # no filter
        for x in range(size):
            c = source[x * SIZE // size]
            row += bytes((0, 0, 0, 0)) if c is CLEAR else bytes(PALETTE[c] + (255,))
        rows.append(bytes(row))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    output = sys.argv[1] if len(sys.argv) > 1 else "velkaro.ico"
    image = draw()
    with open(output, "wb") as f:
        f.write(ico(image))
    folder = os.path.join(os.path.dirname(output), "icons")
    os.makedirs(folder, exist_ok=True)
    for size in PNG_SIZES:
        with open(os.path.join(folder, "velkaro-%d.png" % size), "wb") as f:
            f.write(png(image, size))
