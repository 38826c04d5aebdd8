"""The page on a phone and in a small browser window: the whole window always
in view, with nothing to pan or zoom to.

A phone is Chromium's mobile emulation: a touch screen of device scale 3
whose visible area is the phone's, turned by swapping the sides, with an
on-screen keyboard standing in as a page made shorter. Taps go through CDP's
touch events, and only at points in view: in emulation a touch outside the
visible area still reaches the page, and would hide the fault."""

import pathlib
import unittest

from browser import wait_until
from test_page import AREA, CLOSE, LINK, MEASURED, REFUSED, PageTest

PHONES = [(320, 568), (360, 640), (390, 844), (412, 915), (640, 360), (844, 390)]
DESIGN_WIDTH, DESIGN_HEIGHT = 345, 322
# One step of the window's density (a 96th of its size) is at most this many
# CSS pixels: a window that fits is larger by less than that than it could be.
DENSITY_STEP = 4
AXE = pathlib.Path(__file__).resolve().parent / "node_modules" / "axe-core" / "axe.min.js"

VIEW_HELPERS = """
Object.assign(vk, {
  // What is in view: the visual viewport, in the page's CSS pixels.
  view: () => { const v = visualViewport; return [v.offsetLeft, v.offsetTop, v.width, v.height]; },
  inView: (e) => { const r = e.getBoundingClientRect(), v = visualViewport;
    return r.left >= v.offsetLeft && r.top >= v.offsetTop &&
           r.right <= v.offsetLeft + v.width && r.bottom <= v.offsetTop + v.height; },
  // Neither zoomed nor panned or scrolled.
  still: () => { const v = visualViewport;
    return v.scale == 1 && v.offsetLeft == 0 && v.offsetTop == 0 && scrollX == 0 && scrollY == 0; },
  // Nothing beyond the page's edges to pan to.
  bounded: () => { const root = document.documentElement;
    return root.scrollWidth <= root.clientWidth && root.scrollHeight <= root.clientHeight; },
  fontSize: (e) => parseFloat(getComputedStyle(e).fontSize),
  // The box wholly in view and centred in it, to within a pixel.
  boxCentred: () => { const b = vk.box(); if (!b || !vk.inView(b)) return false;
    const r = b.getBoundingClientRect(), v = visualViewport;
    return Math.abs(r.left - v.offsetLeft - (v.width - r.width) / 2) <= 1 &&
           Math.abs(r.top - v.offsetTop - (v.height - r.height) / 2) <= 1; },
});
"""


class FitTest(PageTest):
    def load(self):
        super().load()
        self.js(VIEW_HELPERS)

    def window_rect(self):
        return self.js("return vk.rect(vk.win())")

    def assert_whole(self, element="vk.win()", what="the window"):
        self.assertTrue(self.js("return vk.still() && vk.bounded()"),
                        "the page is zoomed or panned, or has more to pan to")
        self.assertTrue(self.js("return vk.inView(%s)" % element),
                        "%s %s is not wholly in view %s" % (
                            what, self.js("return vk.rect(%s)" % element),
                            self.js("return vk.view()")))

    def wait_whole(self):
        wait_until(lambda: self.js("return vk.still() && vk.bounded() && vk.inView(vk.win())"), 10,
                   "the whole window in view")

    def assert_fills_the_view(self):
        """The window is as large as the visible area holds: its width or its
        height within one density step of the area's."""
        left, top, width, height = self.window_rect()
        view_width, view_height = self.js("return vk.view()")[2:]
        self.assertTrue(view_width - width < DENSITY_STEP or view_height - height < DENSITY_STEP,
                        "%dx%d in %dx%d" % (width, height, view_width, view_height))
        # Text grows and shrinks with the window.
        self.assertAlmostEqual(11 * width / DESIGN_WIDTH,
                               self.js("return vk.fontSize(vk.byText(arguments[0]))", AREA),
                               delta=1)

    def assert_box_centred_in_view(self):
        self.assert_whole("vk.box()", "the message box")
        self.assertTrue(self.js("return vk.boxCentred()"), "the box %s is not centred in %s" % (
            self.js("return vk.rect(vk.box())"), self.js("return vk.view()")))

    def wait_box_centred(self):
        wait_until(lambda: self.js("return vk.boxCentred()"), 10, "the box centred in view")

    def tap(self, element):
        """A finger's tap in the middle of the element, which must be in view
        there."""
        x, y = self.js("const r = arguments[0].getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2]", element)
        self.assertTrue(self.js(
            "const v = visualViewport, x = arguments[0], y = arguments[1];"
            "return x >= v.offsetLeft && y >= v.offsetTop &&"
            "       x < v.offsetLeft + v.width && y < v.offsetTop + v.height", x, y),
            "the point to tap (%d, %d) is out of view" % (x, y))
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": "touchEnd", "touchPoints": []})

    def turn(self, width, height):
        self.emulate_phone(width, height)
        self.wait_whole()

    def assert_targets_answer_in_24px(self):
        """Every target answers to a touch or click anywhere in the 24x24 CSS
        pixels around its middle, and no neighbour covers any of that."""
        targets = self.js(
            "const box = vk.box();"
            "if (box) return [box.querySelector('.web-close'), box.querySelector('.web-box-ok')];"
            "return [vk.byText(arguments[0]), vk.byText(arguments[1]),"
            "        vk.byText('www.vk.example/GPS'), vk.byText('软件升级     '),"
            "        vk.win().querySelector('.web-close')];", AREA, CLOSE)
        for target in targets:
            name = self.js("return arguments[0].textContent || arguments[0].className", target)
            with self.subTest(target=name):
                missed = self.js(
                    "const t = arguments[0], r = t.getBoundingClientRect();"
                    "const x = r.left + r.width / 2, y = r.top + r.height / 2, missed = [];"
                    "for (const dx of [-11.5, -6, 0, 6, 11.5]) for (const dy of [-11.5, -6, 0, 6, 11.5]) {"
                    "  const hit = document.elementFromPoint(x + dx, y + dy);"
                    "  if (!hit || !t.contains(hit)) missed.push([dx, dy, hit && hit.className]);"
                    "}"
                    "return missed;", target)
                self.assertEqual([], missed)


class PhoneTest(FitTest):
    phone = (390, 844)

    def test_every_phone_sees_the_whole_window_and_the_answer(self):
        for width, height in PHONES:
            with self.subTest(phone="%dx%d" % (width, height)):
                self.emulate_phone(width, height)
                self.load()
                self.assert_whole()
                self.assert_fills_the_view()
                # The start-up focus scrolled nothing.
                self.assertEqual(CLOSE, self.active_text())
                self.tap(self.element(AREA))
                self.wait_for_box()
                self.assert_box_centred_in_view()
                self.assertEqual(MEASURED, self.box_text())
                self.assertGreaterEqual(
                    self.js("return vk.fontSize(vk.box().querySelector('#web-box-text'))"), 12)
                self.assert_whole()
                self.tap(self.js("return vk.box().querySelector('.web-box-ok')"))
                self.wait_box_gone()
                self.assert_whole()
                self.assert_fills_the_view()

    def test_taps_on_the_text_box_links_close_boxes_and_buttons(self):
        self.tap(self.js("return vk.memo()"))
        self.assertEqual("text box", self.active_text())
        self.assert_whole()
        page = self.driver.current_window_handle
        self.tap(self.element("软件升级     "))
        wait_until(lambda: len(self.driver.window_handles) == 2, 10, "the new tab")
        self.driver.switch_to.window([h for h in self.driver.window_handles if h != page][0])
        wait_until(lambda: self.driver.current_url == LINK, 10, "the address")
        self.driver.close()
        self.driver.switch_to.window(page)
        self.tap(self.element(AREA))
        self.wait_for_box()
        self.tap(self.js("return vk.box().querySelector('.web-close')"))
        self.wait_box_gone()
        self.assert_whole()
        self.tap(self.js("return vk.win().querySelector('.web-close')"))
        self.wait_ended()
        self.load()
        self.tap(self.element(CLOSE))
        self.wait_ended()

    def test_every_target_answers_in_24px(self):
        self.assert_targets_answer_in_24px()
        self.tap(self.element(AREA))
        self.wait_for_box()
        self.assert_targets_answer_in_24px()


class TurnTest(FitTest):
    phone = (390, 844)

    def test_turning_keeps_the_window_whole_and_what_was_typed(self):
        portrait = self.window_rect()
        self.tap(self.js("return vk.memo()"))
        self.keys(self.keyboard().CONTROL, self.keyboard().END, self.keyboard().CONTROL, "7")
        typed = self.js("return vk.memo().value")
        self.turn(844, 390)
        self.assert_fills_the_view()
        self.assertNotEqual(portrait[2:], self.window_rect()[2:])
        self.assertEqual(typed, self.js("return vk.memo().value"))
        self.assertEqual("text box", self.active_text())
        self.turn(390, 844)
        self.assertEqual(portrait, self.window_rect())
        self.assertEqual("text box", self.active_text())
        self.tap(self.element(AREA))
        self.wait_for_box()
        self.assertEqual(REFUSED, self.box_text())

    def test_turning_with_the_box_open(self):
        self.tap(self.element(AREA))
        self.wait_for_box()
        for width, height in ((844, 390), (390, 844), (844, 390)):
            with self.subTest(phone="%dx%d" % (width, height)):
                self.turn(width, height)
                self.wait_box_centred()
                self.assert_fills_the_view()
        self.tap(self.js("return vk.box().querySelector('.web-box-ok')"))
        self.wait_box_gone()
        self.assert_whole()
        self.assertEqual(MEASURED, self.answer())


class OnScreenKeyboardTest(FitTest):
    phone = (390, 844)
    keyboard_height = 844 - 400

    def test_the_keyboard_keeps_the_size_and_the_text_box_in_view(self):
        before = self.window_rect()
        self.tap(self.js("return vk.memo()"))
        self.assertEqual("text box", self.active_text())
        self.emulate_phone(390, 844 - self.keyboard_height)
        # The rest of the window is under the keyboard for as long as it is up.
        wait_until(lambda: self.js("return vk.still() && vk.inView(vk.memo())"), 10,
                   "the text box above the keyboard")
        self.assertEqual(before[2:], self.window_rect()[2:])
        self.assertEqual("text box", self.active_text())
        # The keyboard goes: the window stands where it stood.
        self.emulate_phone(390, 844)
        wait_until(lambda: self.window_rect() == before, 10, "the window back in its place")
        self.assert_whole()

    def test_a_shorter_page_without_typing_is_a_smaller_screen(self):
        self.emulate_phone(390, 844 - self.keyboard_height)
        self.wait_whole()
        self.assert_fills_the_view()


class ZoomedPhoneTest(FitTest):
    """A phone whose page the person has pinch-zoomed into: the box opens
    in the middle of what the person sees, and the window behind stays as it
    stood."""

    phone = (390, 844)

    def zoom(self, scale):
        self.driver.execute_cdp_cmd("Emulation.setPageScaleFactor", {"pageScaleFactor": scale})
        wait_until(lambda: self.js("return visualViewport.scale") == scale, 10,
                   "the page zoomed %gx" % scale)

    def pan(self, right, down):
        """Pans the zoomed page as a wheel or a finger would, and waits for it."""
        before = self.js("return [visualViewport.offsetLeft, visualViewport.offsetTop]")
        self.driver.execute_cdp_cmd("Input.synthesizeScrollGesture", {
            "x": 10, "y": 10, "xDistance": -right, "yDistance": -down,
            "gestureSourceType": "mouse"})
        wait_until(lambda: self.js("return [visualViewport.offsetLeft, visualViewport.offsetTop]")
                   != before, 10, "the page panned")

    def assert_box_centred(self):
        wait_until(lambda: self.js("return vk.boxCentred()"), 10, "the box centred in view")

    def test_the_box_opens_wholly_in_view_of_a_zoomed_page(self):
        before = self.window_rect()
        self.zoom(2)
        self.assertEqual([0, 0, 195, 422], self.js("return vk.view()"))
        K = self.keyboard()
        # Where the person has panned to, and so sees: the top left quarter,
        # the middle, the bottom right.
        for pan, view in [((0, 0), [0, 0]), ((100, 200), [100, 200]), ((300, 500), [195, 422])]:
            with self.subTest(pan=pan):
                if pan != (0, 0):
                    self.pan(pan[0] - self.js("return visualViewport.offsetLeft"),
                             pan[1] - self.js("return visualViewport.offsetTop"))
                self.assertEqual(view + [195, 422], self.js("return vk.view()"))
                # 计算面积 may be out of the zoomed view: the keyboard reaches it.
                self.js("arguments[0].focus({preventScroll: true})", self.element(AREA))
                self.keys(K.ENTER)
                self.wait_for_box()
                self.assert_box_centred()
                self.assertEqual(MEASURED, self.box_text())
                self.assertEqual(before, self.window_rect())
                self.keys(K.ESCAPE)
                self.wait_box_gone()
        # Panned with the box open, the box follows what is in view.
        self.keys(K.ENTER)
        self.wait_for_box()
        self.pan(-150, -300)
        self.assert_box_centred()
        self.tap(self.js("return vk.box().querySelector('.web-box-ok')"))
        self.wait_box_gone()
        self.zoom(1)
        self.assertEqual(before, self.window_rect())
        self.assert_whole()


# The visual viewport as iOS's on-screen keyboard leaves it: shorter by the
# keyboard's height, with the page's own size (the layout viewport) as it was
# and no resize event for the window. Installed before the page's scripts,
# so that the page sees only this one.
IOS_KEYBOARD = """
(() => {
  const real = window.visualViewport, shown = new EventTarget();
  let keyboard = 0;
  for (const name of ["offsetLeft", "offsetTop", "pageLeft", "pageTop", "width", "scale"])
    Object.defineProperty(shown, name, {get: () => real[name]});
  Object.defineProperty(shown, "height", {get: () => real.height - keyboard});
  for (const type of ["resize", "scroll"])
    real.addEventListener(type, () => shown.dispatchEvent(new Event(type)));
  Object.defineProperty(window, "visualViewport", {get: () => shown, configurable: true});
  window.vkKeyboard = (height) => { keyboard = height; shown.dispatchEvent(new Event("resize")); };
})();
"""


class IosKeyboardTest(FitTest):
    phone = (390, 844)
    page_script = IOS_KEYBOARD

    def test_the_keyboard_over_the_page_keeps_the_text_box_in_view(self):
        before = self.window_rect()
        self.tap(self.js("return vk.memo()"))
        self.js("vkKeyboard(arguments[0])", 844 - 400)
        wait_until(lambda: self.js("return vk.inView(vk.memo())"), 10,
                   "the text box above the keyboard")
        self.assertEqual([390, 844], self.js("return [document.documentElement.clientWidth,"
                                             "        document.documentElement.clientHeight]"))
        self.assertEqual(before[2:], self.window_rect()[2:])
        self.assertEqual("text box", self.active_text())
        self.js("vkKeyboard(0)")
        wait_until(lambda: self.window_rect() == before, 10, "the window back in its place")
        self.assert_whole()

    def test_a_text_box_never_draws_the_browser_into_zooming(self):
        # iOS zooms into a text field under 16 px as it gets the focus: the
        # text box is laid out at 16 px, and still drawn at its place.
        self.assertGreaterEqual(self.js("return vk.fontSize(vk.memo())"), 16)
        scale = self.window_rect()[2] / DESIGN_WIDTH
        drawn = [value / scale for value in self.js("return vk.inClient(vk.memo())")]
        for got, designed in zip(drawn, [24, 56, 169, 161]):
            self.assertAlmostEqual(designed, got, delta=1.5)


class SmallDesktopWindowTest(FitTest):
    def set_view(self, width, height):
        self.driver.set_window_size(width, height)
        wait_until(lambda: self.js("return document.documentElement.clientWidth") == width, 10,
                   "the browser's new size")
        self.wait_whole()

    def test_the_window_moves_into_view_and_shrinks_only_when_it_must(self):
        # The browser's window outside its page: what the page loses in height.
        chrome = self.height - self.js("return document.documentElement.clientHeight")
        table = [
            # visible width, height: the window's expected left, top, width, height
            ((1024, 625), [263, 180, 345, 322]),   # room for its place: as designed
            ((500, 400), [155, 78, 345, 322]),     # moved up and left just enough
            ((345, 322), [0, 0, 345, 322]),        # exactly its size
            ((300, 400), [1, 122, 299, 278]),      # too narrow: shrunk, then moved
        ]
        for (width, height), expected in table:
            with self.subTest(view="%dx%d" % (width, height)):
                self.set_view(width, height + chrome)
                self.assertEqual([width, height],
                                 self.js("return vk.view()")[2:])
                self.assertEqual(expected, self.window_rect())
                self.assert_whole()
        self.set_view(1024, 625 + chrome)
        self.assertEqual([263, 180, 345, 322], self.window_rect())

    def test_every_target_answers_in_24px(self):
        self.assert_targets_answer_in_24px()
        self.click(self.element(AREA))
        self.wait_for_box()
        self.assert_targets_answer_in_24px()


class AuditTest(FitTest):
    """axe-core's rules, best practices included, on a desktop and on a phone,
    with the window shown and with the box open."""

    def audit(self):
        self.js(AXE.read_text(encoding="utf-8"))
        result = self.driver.execute_async_script(
            "const done = arguments[0];"
            "axe.run(document, {resultTypes: ['violations']})"
            "  .then(r => done(r.violations.map(v => [v.id, v.help,"
            "                                         v.nodes.map(n => n.target.join(' '))])))"
            "  .catch(e => done('axe failed: ' + e));")
        return result

    def test_no_violation_on_a_desktop_and_on_a_phone(self):
        self.assertTrue(AXE.exists(), "%s is missing: run npm ci in tests/web" % AXE)
        for phone in (None, (390, 844)):
            if phone:
                self.emulate_phone(*phone)
                self.load()
            for state in ("window", "box"):
                with self.subTest(phone=phone, state=state):
                    if state == "box":
                        self.click(self.element(AREA))
                        self.wait_for_box()
                    self.assertEqual([], self.audit())


if __name__ == "__main__":
    unittest.main()
