"""The two link labels of the built program hand the home page to the desktop's
browser through the real xdg-open."""

import os
import unittest

from desktop import DesktopTestCase, TITLE, browser_recorder, wait_for

ADDRESS = "http://www.vk.example/GPS/"
LABEL1 = (188 + 10, 239 + 7)  # the address
LABEL6 = (21 + 10, 250 + 6)   # 软件升级
LABEL2 = (116 + 10, 240 + 6)  # 作者主页:, not a link
LABEL7 = (117 + 10, 261 + 6)  # the telephone line, not a link
AREA_BUTTON = (262, 102)
CLOSE_BUTTON = (265, 160)


class LinkLabels(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.env, self.opened = browser_recorder(self.desktop)

    def test_either_link_opens_the_home_page_in_the_browser(self):
        program = self.start_program(self.env)
        window = program.wait_for_main_window()
        self.desktop.click(window, *LABEL1)
        wait_for(lambda: len(self.opened()) == 1, "the browser to be asked once")
        self.desktop.click(window, *LABEL6)
        wait_for(lambda: len(self.opened()) == 2, "the browser to be asked again")
        self.assertEqual(self.opened(), [ADDRESS, ADDRESS])
        self.assertTrue(program.running())

    def test_other_labels_open_nothing(self):
        program = self.start_program(self.env)
        window = program.wait_for_main_window()
        self.desktop.click(window, *LABEL2)
        self.desktop.click(window, *LABEL7)
        # A link clicked afterwards is the first and only thing the browser sees.
        self.desktop.click(window, *LABEL1)
        wait_for(lambda: self.opened(), "the browser to be asked")
        self.assertEqual(self.opened(), [ADDRESS])

    def test_a_failed_open_is_silent_and_the_program_carries_on(self):
        empty_path = os.path.join(self.desktop.home, "bin")
        os.mkdir(empty_path)
        no_browser = [
            # Qt finds no xdg-open at all, nor a browser named by $BROWSER.
            ("no xdg-open", dict(self.desktop.env, PATH=empty_path)),
            # xdg-open runs, and the browser it is given does not exist.
            ("no browser", dict(self.desktop.env, BROWSER=os.path.join(empty_path, "no-browser"))),
        ]
        for what, env in no_browser:
            with self.subTest(what):
                program = self.start_program(env)
                window = program.wait_for_main_window()
                self.desktop.click(window, *LABEL1)
                self.desktop.click(window, *LABEL6)
                self.desktop.click(window, *AREA_BUTTON)
                self.desktop.wait_for_window(TITLE)
                self.desktop.key("Return")
                self.desktop.wait_for_no_window(TITLE)
                self.assertTrue(program.running())
                program.wait_for_focus(window)
                self.desktop.click(window, *CLOSE_BUTTON)
                self.assertEqual(program.wait_for_exit(), 0)
                self.assertEqual(program.process.stderr.read(), "", "nothing said on the terminal")
        self.assertEqual(self.opened(), [])


if __name__ == "__main__":
    unittest.main()
