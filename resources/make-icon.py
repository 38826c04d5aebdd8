#!/usr/bin/env python3
"""Draws the main icon, velkaro.ico: one 32x32 image in the 16 standard colours.

A plot of farmland, its corners joined by a surveyed boundary, with a
positioning pin on one corner. Run it again after changing the drawing.

Beside the ICO it writes the PNG files that Linux desktops take from the icon
theme: icons/velkaro-32.png with the very same pixels, and larger renderings of
the same design, each pixel repeated as a block (nearest-neighbour scaling), so
that menus and software centres show the icon crisp at the size they ask for.
For the page installed as an app it writes, beside the page's manifest in web/,
the two sizes a web app manifest asks for, web/velkaro-192.png and
web/velkaro-512.png, rendered the same way, and a maskable icon,
web/velkaro-maskable-512.png: phones cut app icons into circles, squircles or
rounded squares, so that icon has to fill its whole square with an opaque
background and keep the design inside the central circle that every such mask
leaves whole. Its background is
the page's own blue, and the design is scaled by the largest whole number of
pixels that keeps every drawn pixel inside that circle.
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
# 192 and 512 are the two sizes a web app manifest needs; both are whole
# multiples of 32, so their blocks are all the same size. A browser may fetch
# one of them with the page, so they keep the icon's own 16 colours as a
# palette, at a third of the size of full colour.
PNG_SIZES = [32, 48, 64, 128, 256]
WEB_PNG_SIZES = [192, 512]

# The maskable icon's size, its background and the radius of the circle that
# every launcher's mask leaves whole, 40% of the size. The background is the
# page's own blue (#3a6ea5), so the icon on the home screen matches the page it
# opens; the design's black boundary, yellow corner marks, green field and red
# pin all stand out against it, where white would glare around a small design
# and black would swallow the boundary.
MASKABLE_SIZE = 512
MASKABLE_BACKGROUND = (0x3A, 0x6E, 0xA5)
SAFE_RADIUS = 0.4 * MASKABLE_SIZE


def encode_png(rows, size, colour_type, palette_chunks=b""):
    """A size x size PNG from its rows of pixel bytes, RGBA (6), RGB (2) or
    one palette index a byte (3, with its PLTE and tRNS chunks)."""
    data = b"".join(b"\x00" + row for row in rows)  # no filter on any row
    header = struct.pack(">IIBBBBB", size, size, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + palette_chunks
            + png_chunk(b"IDAT", zlib.compress(data, 9)) + png_chunk(b"IEND", b""))


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def palette_png(image, size):
    """The image at size x size, as png() draws it, with the 16 colours and
    a 17th, fully transparent, as its palette."""
    clear = len(PALETTE)
    rows = []
    for y in range(size):
        source = image[y * SIZE // size]
        rows.append(bytes(clear if source[x * SIZE // size] is CLEAR
                          else source[x * SIZE // size] for x in range(size)))
    plte = png_chunk(b"PLTE", b"".join(bytes(colour) for colour in PALETTE + [(0, 0, 0)]))
    trns = png_chunk(b"tRNS", b"\xff" * len(PALETTE) + b"\x00")
    return encode_png(rows, size, 3, plte + trns)


def png(image, size):
    """The image scaled to size x size by nearest neighbour, as an RGBA PNG."""
    rows = []
    for y in range(size):
        source = image[y * SIZE // size]
        row = bytearray()
        for x in range(size):
            c = source[x * SIZE // size]
            row += bytes((0, 0, 0, 0)) if c is CLEAR else bytes(PALETTE[c] + (255,))
        rows.append(bytes(row))
    return encode_png(rows, size, 6)


def maskable_layout(image):
    """The block size and the top left corner of the design in the maskable icon.

    The empty corners of the 32x32 square may be cut away by the mask, so only
    the drawn pixels have to stay inside the safe circle. Their bounding box is
    centred in the icon, which keeps the design looking centred under a square
    mask as much as under a round one; the block size is then the largest whole
    number for which every corner of every drawn block lies within the circle.
    Whole blocks keep the pixels crisp, as in the other renderings.
    """
    drawn = [(x, y) for y in range(SIZE) for x in range(SIZE) if image[y][x] is not CLEAR]
    left = min(x for x, _ in drawn)
    top = min(y for _, y in drawn)
    width = max(x for x, _ in drawn) + 1 - left
    height = max(y for _, y in drawn) + 1 - top
    centre = MASKABLE_SIZE / 2
    scale = MASKABLE_SIZE // SIZE
    while scale > 1:
        # The design's own origin, so that the drawn part sits in the middle.
        origin_x = (MASKABLE_SIZE - width * scale) // 2 - left * scale
        origin_y = (MASKABLE_SIZE - height * scale) // 2 - top * scale
        if all((origin_x + (x + dx) * scale - centre) ** 2
               + (origin_y + (y + dy) * scale - centre) ** 2 <= SAFE_RADIUS ** 2
               for x, y in drawn for dx in (0, 1) for dy in (0, 1)):
            break
        scale -= 1
    return scale, origin_x, origin_y


def maskable_png(image):
    """The maskable icon: the design in whole blocks on an opaque background, as an RGB PNG."""
    scale, origin_x, origin_y = maskable_layout(image)
    rows = []
    for y in range(MASKABLE_SIZE):
        sy = (y - origin_y) // scale
        row = bytearray()
        for x in range(MASKABLE_SIZE):
            sx = (x - origin_x) // scale
            c = image[sy][sx] if 0 <= sx < SIZE and 0 <= sy < SIZE else CLEAR
            row += bytes(MASKABLE_BACKGROUND if c is CLEAR else PALETTE[c])
        rows.append(bytes(row))
    return encode_png(rows, MASKABLE_SIZE, 2)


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
    # The page's own, beside its manifest.
    web = os.path.join(os.path.dirname(output), "web")
    for size in WEB_PNG_SIZES:
        with open(os.path.join(web, "velkaro-%d.png" % size), "wb") as f:
            f.write(palette_png(image, size))
    with open(os.path.join(web, "velkaro-maskable-%d.png" % MASKABLE_SIZE), "wb") as f:
        f.write(maskable_png(image))
