"""The program on a screen of twice the usual density, as a desktop set to a
scale of 200 % has it: Xft.dpi 192 in the X server's resources, which Qt reads
at start and scales the whole window by."""

import os
import tempfile
import unittest

from desktop import DesktopTestCase, VirtualDesktop, Rect

DESIGN_OUTER = Rect(263, 180, 345, 322)

# Each label's place in the window's client area at 96 pixels per inch, and
# the area its text is looked for in: from its place to the next control on
# its right, or to the window's right edge, and its line's height.
LABELS = {
    "经度": (40, 24, 72, 13),
    "纬度": (112, 24, 88, 13),
    "仅支持计算平面": (208, 64, 130, 13),
    "作者主页:": (116, 240, 72, 13),
    "the address link": (188, 239, 149, 15),
    "软件升级": (21, 250, 95, 13),
    "作者电话": (117, 261, 220, 13),
}


class Screenshot:
    """The screen's pixels, read once."""

    def __init__(self, desktop):
        width, height = desktop.screen_size()
        with tempfile.TemporaryDirectory(dir=desktop.home) as folder:
            path = os.path.join(folder, "screen.rgb")
            desktop.run("import", "-window", "root", "-depth", "8", "rgb:" + path)
            with open(path, "rb") as raw:
                self.pixels = raw.read()
        self.width, self.height = width, height
        if len(self.pixels) != width * height * 3:
            raise AssertionError("a screenshot of %d bytes for %dx%d" % (len(self.pixels), width, height))

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return self.pixels[offset:offset + 3]

    def ink(self, x, y, width, height):
        """The bounding box of what is drawn in the area over the background,
        which is the colour of its top-left pixel, as a Rect (None if nothing)."""
        background = self.pixel(x, y)
        xs, ys = [], []
        for row in range(y, min(y + height, self.height)):
            for column in range(x, min(x + width, self.width)):
                if self.pixel(column, row) != background:
                    xs.append(column)
                    ys.append(row)
        if not xs:
            return None
        return Rect(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


class AtTwiceTheDensity(DesktopTestCase):
    def setUp(self):
        # Large enough for the window at twice its size, 690x644 from 526,360.
        self.desktop = VirtualDesktop(window_manager=True, size="1600x1200")
        self.addCleanup(self.desktop.close)

    def labels_ink(self, scale):
        """Each label's text as drawn, by the label's place at this scale."""
        program = self.start_program()
        window = program.wait_for_main_window()
        client = self.desktop.client_rect(window)
        shot = Screenshot(self.desktop)
        ink = {}
        for name, (left, top, width, height) in LABELS.items():
            ink[name] = shot.ink(client.x + left * scale, client.y + top * scale, width * scale,
                                 height * scale)
            self.assertIsNotNone(ink[name], "the label %s shows at scale %d" % (name, scale))
        outer = self.desktop.outer_rect(window)
        program.stop()
        self.desktop.wait_for_no_window("Velkaro v1.0")
        return outer, client, ink

    def test_the_window_doubles_and_no_label_is_cut(self):
        _, _, ink_at_1 = self.labels_ink(1)
        self.desktop.run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                         "RESOURCE_MANAGER", "Xft.dpi:\t192\n")
        outer, client, ink_at_2 = self.labels_ink(2)
        # Qt places the frame in whole pixels of the layout, so openbox's
        # frame, 1 and 5 pixels wide at the sides and foot, puts the outer
        # edges up to a pixel of the screen on either side of the exact ones.
        expected = Rect(DESIGN_OUTER.x * 2, DESIGN_OUTER.y * 2, DESIGN_OUTER.width * 2,
                        DESIGN_OUTER.height * 2)
        for edge in ("x", "y", "width", "height"):
            self.assertLessEqual(abs(getattr(outer, edge) - getattr(expected, edge)), 2,
                                 "outer rectangle %s, twice the designed is %s" % (outer, expected))
        for name, at_1 in ink_at_1.items():
            at_2 = ink_at_2[name]
            with self.subTest(label=name):
                # Text cut at the right or the foot would fall short of twice
                # its width or height by a glyph or half a line; fonts drawn
                # at twice the size come within a few pixels of it.
                self.assertGreaterEqual(at_2.width, 2 * at_1.width - 4,
                                        "%s at 1: %s, at 2: %s" % (name, at_1, at_2))
                self.assertGreaterEqual(at_2.height, 2 * at_1.height - 4,
                                        "%s at 1: %s, at 2: %s" % (name, at_1, at_2))
                self.assertLessEqual(at_2.x + at_2.width, client.x + client.width)
                self.assertLessEqual(at_2.y + at_2.height, client.y + client.height)


if __name__ == "__main__":
    unittest.main()
