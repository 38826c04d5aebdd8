"""The class library's page backend, with a program of the tests' own
(fixture/): a link whose handler does more than open an address, a pause
reached through a function that the wait list leaves out, a kind of
control that the page does not make, and (index.html?kinds) one control of
each class that a layout may hold.

VELKARO_FIXTURE_PAGE names the folder with the built program's page."""

import os
import unittest

from browser import wait_until
from test_page import PageTest

FIXTURE_PAGE = os.environ.get("VELKARO_FIXTURE_PAGE", "")


class BackendTest(PageTest):
    # What the program failed with, with the stack that names its functions.
    page_script = """
        window.vkFailures = [];
        addEventListener('unhandledrejection',
                         e => vkFailures.push(String(e.reason && e.reason.stack || e.reason)));
        addEventListener('error', e => vkFailures.push(String(e.error && e.error.stack || e.message)));
    """

    @classmethod
    def served_folder(cls):
        return FIXTURE_PAGE

    def setUp(self):
        if not FIXTURE_PAGE:
            self.skipTest("VELKARO_FIXTURE_PAGE is not set")
        super().setUp()

    def memo(self):
        return self.js("return vk.memo().value")

    def test_no_handler_runs_before_the_person_clicks(self):
        self.assertEqual("untouched\n", self.memo())
        page = self.driver.current_window_handle
        self.click(self.element("link"))
        wait_until(lambda: self.memo() == "untouched\n clicked", 10, "the link's handler")
        wait_until(lambda: len(self.driver.window_handles) == 2, 10, "the link's tab")
        other = [handle for handle in self.driver.window_handles if handle != page][0]
        self.driver.switch_to.window(other)
        wait_until(lambda: self.driver.current_url == "http://www.vk.example/fixture/", 10,
                   "the link's address")
        self.driver.close()
        self.driver.switch_to.window(page)
        self.assertEqual([], self.js("return vkFailures"))

    def test_a_kind_of_control_the_page_does_not_make_is_an_error_at_once(self):
        # The window's element is the first the page made: number 1.
        count = self.js("return vk.controls().length")
        message = self.js("""
            const name = 'no such kind', size = lengthBytesUTF8(name) + 1, text = _malloc(size);
            stringToUTF8(name, text, size);
            try { _web_create_control(1, text); return null; }
            catch (error) { return error.message; } finally { _free(text); }""")
        self.assertEqual('The page makes no control of the kind "no such kind"', message)
        self.assertEqual(count, self.js("return vk.controls().length"))

    def test_each_class_a_layout_may_hold_is_a_control_shown_in_the_window(self):
        self.load("index.html?kinds")
        caption = lambda: self.js("return vk.win().querySelector('.web-caption').textContent")
        classes, clickable, clicked = (part.split() for part in caption().split("|"))
        self.assertIn("TLabel", classes)
        self.assertIn("TButton", clickable)
        self.assertEqual([], clicked)
        shown = self.js("return vk.controls().map(e => e.getClientRects().length > 0)")
        self.assertEqual([True] * len(classes), shown, classes)
        # A click on each control reaches the handler of each kind that takes
        # one, once.
        for control in self.js("return vk.controls()"):
            self.click(control)
        heard = lambda: sorted(caption().split("|")[2].split())
        try:
            wait_until(lambda: heard() == sorted(clickable), 10, "")
        except AssertionError:
            self.fail("the clicks of %s reached their handlers, not those of %s"
                      % (heard(), sorted(clickable)))

    def test_a_pause_through_a_function_the_wait_list_leaves_out_stops_there_by_name(self):
        # Through the functions the list names, the pause works.
        self.click(self.element("pause"))
        wait_until(lambda: self.memo() == "paused", 10, "the pause")
        self.assertEqual([], self.js("return vkFailures"))
        self.click(self.element("relayed pause"))
        failures = wait_until(lambda: self.js("return vkFailures.length && vkFailures"), 10,
                              "the program to stop")
        # It stopped in the function, and the stack's first line names it.
        self.assertIn("RuntimeError: unreachable", failures[0])
        self.assertIn("RelayClick(classlib::TButton&)", failures[0].splitlines()[1])
        # Left, the page would go on failing as the pause ends: the console
        # has the stop first.
        self.driver.get("about:blank")
        errors = [entry["message"] for entry in self.browser.console_errors()]
        self.assertIn("RuntimeError: unreachable", errors[0])


if __name__ == "__main__":
    unittest.main()
