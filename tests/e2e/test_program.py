"""The built program on a real X server, driven from outside as a person would."""

import os
import subprocess
import tempfile
import time
import unittest

from desktop import DesktopTestCase, PROGRAM, TITLE, Rect, die_with_parent, wait_for

# Where the designed controls sit in the window's client area.
AREA_BUTTON_CENTRE = (222 + 81 // 2, 86 + 33 // 2)
CLOSE_BUTTON_CENTRE = (221 + 89 // 2, 144 + 33 // 2)
MEMO_CENTRE = (24 + 169 // 2, 56 + 161 // 2)


class UnderAWindowManager(DesktopTestCase):
    def test_window_sits_at_its_place_with_its_frame(self):
        program = self.start_program()
        window = program.wait_for_main_window()
        left, right, top, bottom = self.desktop.frame_extents(window)
        self.assertGreater(top, 0, "openbox framed the window")
        wait_for(lambda: self.desktop.outer_rect(window) == Rect(263, 180, 345, 322),
                 "the outer rectangle 263,180 345x322, found %s" % self.desktop.outer_rect(window))

    def test_window_appears_only_after_the_pause(self):
        program = self.start_program()
        program.wait_for_main_window()
        self.assertGreaterEqual(program.shown_after, 0.2)

    def test_enter_or_space_at_start_ends_the_program(self):
        for key in ("Return", "space"):
            with self.subTest(key=key):
                program = self.start_program()
                program.wait_for_main_window()
                self.desktop.key(key)
                self.assertEqual(program.wait_for_exit(), 0)

    def test_tab_cycles_close_button_text_box_area_button(self):
        program = self.start_program()
        program.wait_for_main_window()
        # From the close button: the text box, then the area button, whose
        # Return shows the box (Return on the close button would end the
        # program, in the text box it would add a line).
        self.desktop.key("Tab", "Tab", "Return")
        self.desktop.wait_for_window(TITLE)
        self.desktop.key("Escape")
        self.desktop.wait_for_no_window(TITLE)
        # The focus came back to the area button; one more Tab closes the circle.
        self.desktop.key("Tab", "Return")
        self.assertEqual(program.wait_for_exit(), 0)

    def test_area_button_shows_a_centred_box_no_sooner_than_the_pause(self):
        program = self.start_program()
        window = program.wait_for_main_window()
        for dismiss_key in ("Return", "Escape"):
            with self.subTest(dismiss_key=dismiss_key):
                clicked = time.monotonic()
                self.desktop.click(window, *AREA_BUTTON_CENTRE)
                box = self.desktop.wait_for_window(TITLE)
                self.assertGreaterEqual(time.monotonic() - clicked, 0.2)
                screen_width, screen_height = self.desktop.screen_size()

                def centred():
                    outer = self.desktop.outer_rect(box)
                    return (self.desktop.frame_extents(box)[2] > 0
                            and abs(outer.x + outer.width / 2 - screen_width / 2) <= 2
                            and abs(outer.y + outer.height / 2 - screen_height / 2) <= 2)
                wait_for(centred, "the framed box centred on the screen, found %s"
                         % self.desktop.outer_rect(box))
                self.desktop.key(dismiss_key)
                self.desktop.wait_for_no_window(TITLE)
        self.assertTrue(program.running())

    def test_typing_in_the_text_box_keeps_the_program_answering(self):
        program = self.start_program()
        window = program.wait_for_main_window()
        self.desktop.click(window, *MEMO_CENTRE)
        self.desktop.key("ctrl+End", "Return", "1", "2")
        self.desktop.click(window, *AREA_BUTTON_CENTRE)
        self.desktop.wait_for_window(TITLE)
        self.desktop.key("Return")
        self.desktop.wait_for_no_window(TITLE)
        self.assertTrue(program.running())

    def test_text_in_a_script_without_a_font_leaves_the_terminal_quiet(self):
        program = self.start_program()
        window = program.wait_for_main_window()
        self.desktop.click(window, *MEMO_CENTRE)
        # Devanagari and Khmer: no installed font shapes them.
        self.desktop.xdotool("type", "--delay", "10", "नमस्ते ខ្មែរ")
        self.desktop.click(window, *AREA_BUTTON_CENTRE)
        # Before it takes the click, the program draws what was typed, and
        # looks for a font for each character that none has: the box came
        # 1.25 s after the click on a quiet machine (0.24 s after Latin
        # letters), 2.3 to 2.5 s after it with two busy processes on two
        # cores, and later still on a busier one. That search, not the
        # program's pause, takes the time.
        self.desktop.wait_for_window(TITLE, deadline=60)
        self.desktop.key("Return")
        self.desktop.wait_for_no_window(TITLE)
        program.wait_for_focus(window)
        self.desktop.click(window, *CLOSE_BUTTON_CENTRE)
        self.assertEqual(program.wait_for_exit(), 0)
        self.assertEqual(program.process.stderr.read(), "")

    def test_close_button_close_box_and_alt_f4_end_the_program_with_status_0(self):
        def close_button(window):
            self.desktop.click(window, *CLOSE_BUTTON_CENTRE)

        def close_box(window):
            outer = self.desktop.outer_rect(window)
            _, right, top, _ = self.desktop.frame_extents(window)
            # openbox puts the close box at the right end of the title bar.
            self.desktop.click_screen(outer.x + outer.width - right - top // 2, outer.y + top // 2)

        def alt_f4(window):
            self.desktop.key("alt+F4")

        for way in (close_button, close_box, alt_f4):
            with self.subTest(way=way.__name__):
                program = self.start_program()
                window = program.wait_for_main_window()
                way(window)
                self.assertEqual(program.wait_for_exit(), 0)
                self.assertEqual(program.process.stderr.read().count("\n"), 0,
                                 "nothing printed on the way out")


class TheUsersPlaceStands(DesktopTestCase):
    """The designed rectangle applies when the window first appears; after
    that the user's moves, maximise and restore rule."""

    def placed_window(self):
        program = self.start_program()
        window = program.wait_for_main_window()
        wait_for(lambda: self.desktop.outer_rect(window) == Rect(263, 180, 345, 322),
                 "the designed place")
        return program, window

    def double_click_title_bar(self, window):
        outer = self.desktop.outer_rect(window)
        top = self.desktop.frame_extents(window)[2]
        self.desktop.xdotool("mousemove", str(outer.x + outer.width // 2), str(outer.y + top // 2),
                             "click", "--repeat", "2", "--delay", "80", "1")

    def maximised(self, window):
        return "_NET_WM_STATE_MAXIMIZED_HORZ" in self.desktop.run("xprop", "-id", window,
                                                                  "_NET_WM_STATE")

    def test_maximise_and_restore_by_the_title_bar(self):
        program, window = self.placed_window()
        screen_width, _ = self.desktop.screen_size()
        self.double_click_title_bar(window)
        wait_for(lambda: self.maximised(window)
                 and self.desktop.outer_rect(window).width == screen_width,
                 "the window maximised, found %s" % self.desktop.outer_rect(window))
        self.double_click_title_bar(window)
        wait_for(lambda: not self.maximised(window)
                 and self.desktop.outer_rect(window) == Rect(263, 180, 345, 322),
                 "the window restored to its place and size, found %s"
                 % self.desktop.outer_rect(window))
        self.assertTrue(program.running())

    def test_a_new_frame_leaves_a_moved_window_where_the_user_put_it(self):
        program, window = self.placed_window()
        self.desktop.xdotool("windowmove", window, "100", "60")
        wait_for(lambda: abs(self.desktop.outer_rect(window).x - 100) <= 10,
                 "the window moved, found %s" % self.desktop.outer_rect(window))
        old_top = self.desktop.frame_extents(window)[2]
        # A window manager with a taller title bar takes over and frames the
        # window anew.
        with open("/etc/xdg/openbox/rc.xml") as f:
            config = f.read()
        config = config.replace("<size>8</size>", "<size>20</size>", 1)
        config_file = os.path.join(self.desktop.home, "tall-titles.xml")
        with open(config_file, "w") as f:
            f.write(config)
        # It finds its theme in the machine's folders, as the first one did.
        wm_env = dict(self.desktop.env, XDG_CONFIG_DIRS="/etc/xdg", XDG_DATA_DIRS="/usr/share")
        replacement = subprocess.Popen(["openbox", "--sm-disable", "--replace", "--config-file",
                                        config_file], env=wm_env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       preexec_fn=die_with_parent)
        self.addCleanup(replacement.wait)
        self.addCleanup(replacement.terminate)
        wait_for(lambda: self.desktop.frame_extents(window)[2] > old_top, "the taller frame")
        # The window manager keeps the window about where it was; only the
        # taller title bar may shift it up or down a little.
        outer = self.desktop.outer_rect(window)
        self.assertLessEqual(abs(outer.x - 100), 10, "left where it was moved, found %s" % outer)
        self.assertLess(outer.y, 110, "not back at its designed place, found %s" % outer)
        self.assertTrue(program.running())


class LosingTheDisplay(DesktopTestCase):
    """A session that ends under the program: its X connection is cut, as
    xkill or a dropped ssh -X link would cut it."""

    def assert_ends_saying_so(self, program):
        self.assertEqual(program.wait_for_exit(), 1)
        lines = program.process.stderr.read().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("the connection to the display was lost", lines[0])

    def test_while_idle(self):
        program = self.start_program()
        window = program.wait_for_main_window()
        self.desktop.xdotool("windowkill", window)
        self.assert_ends_saying_so(program)

    def test_while_the_message_box_is_open(self):
        program = self.start_program()
        window = program.wait_for_main_window()
        self.desktop.click(window, *AREA_BUTTON_CENTRE)
        box = self.desktop.wait_for_window(TITLE)
        self.desktop.xdotool("windowkill", box)
        self.assert_ends_saying_so(program)


class WithoutAWindowManager(DesktopTestCase):
    window_manager = False

    def test_window_is_placed_and_takes_the_keys(self):
        program = self.start_program()
        window = program.wait_for_main_window()
        self.assertEqual(self.desktop.outer_rect(window), Rect(263, 180, 345, 322))
        self.desktop.key("Tab", "Tab", "Tab", "Return")
        self.assertEqual(program.wait_for_exit(), 0)


class WithoutADisplay(unittest.TestCase):
    def test_says_so_in_one_line_and_exits_with_status_1(self):
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        with tempfile.TemporaryDirectory() as runtime:
            for displays, says in (
                ({}, "neither DISPLAY nor WAYLAND_DISPLAY is set"),
                ({"DISPLAY": ":9999"}, "the display ':9999' does not answer"),
                ({"WAYLAND_DISPLAY": "wayland-9999"}, "the Wayland display 'wayland-9999' does not answer"),
                ({"DISPLAY": ":9999", "WAYLAND_DISPLAY": "wayland-9999"},
                 "the Wayland display 'wayland-9999' does not answer, and the X display ':9999' does not answer"),
            ):
                with self.subTest(displays=displays):
                    env = dict(base, XDG_RUNTIME_DIR=runtime, **displays)
                    result = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=10)
                    self.assertEqual(result.returncode, 1)
                    lines = result.stderr.splitlines()
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertIn("cannot open a display (" + says, lines[0])

    def test_a_missing_platform_plugin_is_named_as_such(self):
        env = dict(os.environ, QT_QPA_PLATFORM="no-such-platform")
        result = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 1)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertNotIn("display", lines[0])
        self.assertIn('"no-such-platform"', lines[0])


if __name__ == "__main__":
    unittest.main()
