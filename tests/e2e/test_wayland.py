"""The built program on a Wayland session: GNOME's compositor, headless, with
XWayland. With both displays there, the program takes the X display, where it
can place its windows exactly as on any X desktop."""

import unittest

from desktop import MAIN_CAPTION, TITLE, MutterDesktop, Program, Rect, wait_for

AREA_BUTTON_CENTRE = (222 + 81 // 2, 86 + 33 // 2)
CLOSE_BUTTON_CENTRE = (221 + 89 // 2, 144 + 33 // 2)


class OnXWaylandUnderMutter(unittest.TestCase):
    def setUp(self):
        self.desktop = MutterDesktop()
        self.addCleanup(self.desktop.close)

    def test_window_in_its_place_the_box_centred_and_nothing_printed(self):
        program = Program(self.desktop)
        self.addCleanup(program.stop)
        window = program.wait_for_main_window()
        wait_for(lambda: self.desktop.outer_rect(window) == Rect(263, 180, 345, 322),
                 "the outer rectangle 263,180 345x322, found %s" % self.desktop.outer_rect(window))
        self.assertGreater(self.desktop.frame_extents(window)[2], 0, "mutter framed the window")

        self.desktop.click(window, *AREA_BUTTON_CENTRE)
        box = self.desktop.wait_for_window(TITLE)
        screen_width, screen_height = self.desktop.screen_size()

        def centred():
            outer = self.desktop.outer_rect(box)
            return (abs(outer.x + outer.width / 2 - screen_width / 2) <= 2
                    and abs(outer.y + outer.height / 2 - screen_height / 2) <= 2)
        wait_for(centred, "the box centred on the screen, found %s" % self.desktop.outer_rect(box))
        self.desktop.key("Return")
        self.desktop.wait_for_no_window(TITLE)
        program.wait_for_focus(window)

        self.desktop.click(window, *CLOSE_BUTTON_CENTRE)
        self.assertEqual(program.wait_for_exit(), 0)
        self.assertEqual(program.process.stderr.read(), "")
        self.assertIsNone(self.desktop.find_window(MAIN_CAPTION))


if __name__ == "__main__":
    unittest.main()
