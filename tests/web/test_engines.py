"""What a person meets on the page, in each browser engine: Chromium, Firefox
(Gecko) and WebKit, which every browser on an iPhone runs.

One table of behaviours, run by a class for each engine (engines.py says how
each is driven): Firefox and WebKit get real keys and clicks on a private X
server, since a fault that an automation's synthetic keys hide is still a
fault. Every case ends with nothing in the console, warning or error.

VELKARO_PAGE names the folder with the built page."""

import importlib
import unittest

from browser import wait_until
from faults import MISSING, STALLED, WRONG_TYPE, FaultyHost, Slow
from test_page import AREA, CLOSE, LINK, MEASURED, PAGE, PAGE_HELPERS, REFUSED, SAMPLE_LINES

TEXTS = ["经度  ", "纬度  ", "仅支持计算平面       ", AREA, CLOSE, "作者主页:     ",
         "www.vk.example/GPS", "软件升级     ", "作者电话 :       12345678901           "]
LINKS = ["www.vk.example/GPS", "软件升级     "]
# The page's own background, #3a6ea5, once its style has come.
PAGE_BACKGROUND = "rgb(58, 110, 165)"

# More helpers in the page: where an element is, and the moments of the last
# real click and of each box's opening on the page's own clock.
ENGINE_HELPERS = PAGE_HELPERS + """
Object.assign(vk, {
  centre: (e) => { const r = e.getBoundingClientRect();
                   return [r.left + r.width / 2, r.top + r.height / 2]; },
  find: (what) => what == "text box" ? vk.memo() :
                  what == "close box" ? vk.win().querySelector(".web-close") :
                  what == "OK" ? vk.box().querySelector(".web-box-ok") : vk.byText(what),
  active: () => { const e = document.activeElement;
                  return e.tagName == "TEXTAREA" ? "text box" : e.textContent; },
  inView: (e) => { const r = e.getBoundingClientRect(), v = visualViewport;
    return r.left >= v.offsetLeft - 0.5 && r.top >= v.offsetTop - 0.5 &&
           r.right <= v.offsetLeft + v.width + 0.5 && r.bottom <= v.offsetTop + v.height + 0.5; },
  boxCentred: () => { const b = vk.box(); if (!b || !vk.inView(b)) return false;
    const r = b.getBoundingClientRect(), v = visualViewport;
    return Math.abs(r.left - v.offsetLeft - (v.width - r.width) / 2) <= 1 &&
           Math.abs(r.top - v.offsetTop - (v.height - r.height) / 2) <= 1; },
  ended: () => !vk.win() && !document.querySelector("dialog"),
  times: {clicks: [], boxes: []},
});
addEventListener("click", (e) => {
  if (e.target.textContent == "计算面积") vk.times.clicks.push(performance.now()); }, true);
new MutationObserver(() => {
  const d = document.querySelector("dialog");
  if (d && d.open && !d.vkSeen) { d.vkSeen = true; vk.times.boxes.push(performance.now()); }
}).observe(document, {subtree: true, childList: true, attributes: true});
"""


class OneEngine:
    """One engine, named by the test case class, and its server, for every
    case of the class; the cases skip where the engine is not installed."""

    engine_module, engine_class = None, None
    width, height = 1024, 768
    phone = False
    # A person's own settings of the engine (Engine's settings).
    settings = None

    @classmethod
    def setUpClass(cls):
        cls.engine = cls.missing = None
        if not PAGE:
            return
        engine_class = getattr(importlib.import_module(cls.engine_module), cls.engine_class)
        cls.missing = engine_class.missing() if hasattr(engine_class, "missing") else None
        if not cls.missing:
            cls.engine = engine_class(PAGE, cls.width, cls.height, phone=cls.phone,
                                      settings=cls.settings)

    @classmethod
    def tearDownClass(cls):
        if cls.engine:
            cls.engine.close()

    def setUp(self):
        if not PAGE:
            self.skipTest("VELKARO_PAGE is not set")
        if not self.engine:
            self.skipTest("%s is not installed: %s" % (self.engine_class, self.missing))

    def js(self, body, *arguments):
        return self.engine.js(body, *arguments)


class EngineTable(OneEngine):
    """The table of behaviours; each case loads the page afresh."""

    # Whether the engine's bare text box has an undo key (Ctrl+Z).
    undo_key = True

    def setUp(self):
        super().setUp()
        self.load()
        self.engine.messages()

    def tearDown(self):
        if self.engine:
            self.assertEqual([], self.engine.messages())

    def load(self):
        self.engine.open("index.html")
        wait_until(lambda: self.js("return !!document.querySelector('.web-window:not([hidden])')"),
                   20, "the window")
        self.js(ENGINE_HELPERS)

    def active(self):
        return self.js("return vk.active()")

    def press(self, what):
        """Clicks, or on a phone taps, the middle of a control that a person
        knows by its text ("text box", "close box" and "OK" by those names)."""
        x, y = self.js("return vk.centre(vk.find(arguments[0]))", what)
        (self.engine.tap if self.phone else self.engine.click)(x, y)

    def wait_for_box(self):
        wait_until(lambda: self.js("return !!vk.box()"), 10, "the message box")
        return self.js("return vk.box().querySelector('#web-box-text').textContent")

    def wait_box_gone(self):
        wait_until(lambda: self.js("return !document.querySelector('dialog')"), 10,
                   "the message box to go")

    def answer(self, dismiss="Return"):
        """Presses 计算面积 and returns the box's text; dismisses it with a
        key."""
        self.press(AREA)
        text = self.wait_for_box()
        self.assertEqual("OK", self.active())
        self.engine.key(dismiss)
        self.wait_box_gone()
        return text

    def set_sample(self):
        self.js("vk.memo().value = arguments[0]", "\n".join(SAMPLE_LINES) + "\n")

    def test_the_window_its_place_size_and_texts(self):
        self.assertEqual([263, 180, 345, 322], self.js("return vk.rect(vk.win())"))
        self.assertEqual("Velkaro v1.0",
                         self.js("return vk.win().querySelector('.web-caption').textContent"))
        self.assertEqual(sorted(TEXTS), sorted(self.js(
            "return vk.controls().filter(e => e.tagName != 'TEXTAREA').map(e => e.textContent)")))
        self.assertEqual("\n".join(SAMPLE_LINES) + "\n", self.js("return vk.memo().value"))
        self.assertEqual("Velkaro", self.js("return document.title"))

    def test_each_file_is_fetched_once(self):
        self.assertEqual(["Velkaro.js", "Velkaro.wasm", "start.js"], sorted(self.js(
            "return performance.getEntriesByType('resource')"
            "  .map(e => e.name.replace(/.*\\//, '')).filter(n => /[.](js|wasm)$/.test(n))")))

    def test_the_first_focus_and_tab_round_the_window(self):
        self.assertEqual(CLOSE, self.active())
        for expected in ["text box", AREA, CLOSE, "text box"]:
            self.engine.key("Tab")
            self.assertEqual(expected, self.active())
        for expected in [CLOSE, AREA, "text box", CLOSE]:
            self.engine.key("shift+Tab")
            self.assertEqual(expected, self.active())

    def test_both_answers_come_no_sooner_than_200ms_after_the_click(self):
        cases = [
            ("as it stands", [], MEASURED),
            ("a digit typed", ["ctrl+End", "7"], REFUSED),
            ("a digit typed and deleted", ["ctrl+End", "9", "BackSpace"], MEASURED),
            ("a digit typed and undone", ["ctrl+End", "8", "undo"], MEASURED),
        ]
        for name, keys, expected in cases:
            with self.subTest(edit=name):
                self.set_sample()
                if keys:
                    self.press("text box")
                for key in keys:
                    if key == "undo" and not self.undo_key:
                        # A bare WebKitGTK view binds no undo key in any text
                        # box, a page's or not: the text box's own undo is
                        # asked for as the browser's menu would.
                        self.js("document.execCommand('undo')")
                    else:
                        self.engine.key("ctrl+z" if key == "undo" else key)
                self.assertEqual(expected, self.answer())
                times = self.js("return vk.times")
                self.assertGreaterEqual(times["boxes"][-1] - times["clicks"][-1], 200)

    def test_enter_space_and_escape_in_the_box_and_tab_stays_on_ok(self):
        for key in ("Return", "space", "Escape"):
            with self.subTest(key=key):
                self.press(AREA)
                self.wait_for_box()
                for tab in ("Tab", "shift+Tab"):
                    self.engine.key(tab)
                    self.assertEqual("OK", self.active())
                self.engine.key(key)
                self.wait_box_gone()
                self.assertEqual(AREA, self.active())

    def test_nothing_reaches_the_window_while_the_box_is_up(self):
        self.press(AREA)
        self.wait_for_box()
        for target in (CLOSE, "text box", "close box"):
            x, y = self.js("return vk.centre(vk.find(arguments[0]))", target)
            (self.engine.tap if self.phone else self.engine.click)(x, y)
            self.assertEqual("OK", self.active())
        self.engine.type("123")
        self.assertEqual("OK", self.active())
        self.engine.key("Escape")
        self.wait_box_gone()
        # Had any of it got through, the program would have ended, or the
        # list changed.
        self.assertEqual(MEASURED, self.answer())

    def test_each_link_opens_one_tab_with_no_opener(self):
        for link in LINKS:
            with self.subTest(link=link):
                self.press(link)
                self.assertEqual([(LINK, False)], self.engine.opened(1))
                self.assertTrue(self.js("return vk.shown()"))

    def test_the_close_button_and_the_close_box_end_the_program(self):
        for way in (CLOSE, "close box"):
            with self.subTest(way=way):
                if way != CLOSE:
                    self.load()
                self.press(way)
                wait_until(lambda: self.js("return vk.ended()"), 10, "the program to end")

    def test_a_small_window_and_a_turn_with_the_box_open(self):
        self.press(AREA)
        self.wait_for_box()
        for width, height in ((500, 400), (390, 844), (844, 390), (self.width, self.height)):
            with self.subTest(view="%dx%d" % (width, height)):
                self.engine.set_view(width, height)
                wait_until(lambda: self.js("return vk.boxCentred() && vk.inView(vk.win())"), 10,
                           "the box centred and the window in view")
        self.engine.key("Return")
        self.wait_box_gone()
        self.assertEqual(MEASURED, self.answer())

    def test_an_offline_start_after_one_visit(self):
        wait_until(lambda: self.js(
            "const r = await navigator.serviceWorker.getRegistration();"
            "return !!(r && r.active && r.active.state == 'activated')"
            "       && (await caches.keys()).length == 1"), 30, "the page kept by its worker")
        self.engine.server.stop()
        try:
            self.load()
            self.assertEqual(MEASURED, self.answer())
        finally:
            self.engine.server.start()


class ChromiumTest(EngineTable, unittest.TestCase):
    engine_module, engine_class = "engines", "Chromium"


class FirefoxTest(EngineTable, unittest.TestCase):
    engine_module, engine_class = "firefox", "Firefox"


class WebKitTest(EngineTable, unittest.TestCase):
    engine_module, engine_class = "webkit", "WebKit"
    undo_key = False


class PhoneTable(EngineTable):
    """A phone: a touch screen, tapped, and turned."""

    width, height = 390, 844
    phone = True

    def test_the_window_its_place_size_and_texts(self):
        # As large as the phone holds, centred.
        left, top, width, height = self.js("return vk.rect(vk.win())")
        self.assertTrue(self.js("return matchMedia('(pointer: coarse)').matches"))
        self.assertLessEqual(390 - width, 4)
        self.assertLessEqual(abs(390 - width - 2 * left), 1)
        self.assertLessEqual(abs(844 - height - 2 * top), 1)

    # A phone has no Tab key and no window to make smaller; its offline
    # start is the desktop's.
    test_a_small_window_and_a_turn_with_the_box_open = None
    test_the_first_focus_and_tab_round_the_window = None
    test_enter_space_and_escape_in_the_box_and_tab_stays_on_ok = None
    test_an_offline_start_after_one_visit = None

    def test_turning_with_the_box_open(self):
        self.press(AREA)
        self.wait_for_box()
        for width, height in ((844, 390), (390, 844)):
            with self.subTest(view="%dx%d" % (width, height)):
                self.engine.set_view(width, height)
                wait_until(lambda: self.js("return vk.boxCentred() && vk.inView(vk.win())"), 10,
                           "the box centred and the window in view")
        self.press("OK")
        self.wait_box_gone()
        self.assertTrue(self.js("return vk.shown()"))


class ChromiumPhoneTest(PhoneTable, unittest.TestCase):
    engine_module, engine_class = "engines", "Chromium"


class FirefoxPhoneTest(PhoneTable, unittest.TestCase):
    engine_module, engine_class = "firefox", "Firefox"

class LargerTextTable(EngineTable):
    """A person who has set a minimum font size of 20 CSS pixels, as people
    with low vision do: the window is as much larger as its text measures
    against the design's (13 pixels a line, at 11 pixels a character), so
    that every text keeps its room."""

    settings = {"minimum_font_size": 20}
    # How much larger the design's text is drawn, at least.
    least_growth = 1.7

    def text_growth(self):
        """How much larger than asked the browser draws the design's
        11-pixel text. A text-only zoom shows in the computed size; Firefox
        draws the text at its minimum size but computes it as asked, which
        the text's width against that of the same text ten times as large
        shows."""
        return self.js("""
            const drawn = [11, 110].map(size => {
              const m = document.createElement("span");
              m.style.font = size + "px sans-serif";
              m.style.whiteSpace = "pre";
              m.textContent = "作者电话 : 12345678901";
              document.body.append(m);
              const result = [m.getBoundingClientRect().width,
                              parseFloat(getComputedStyle(m).fontSize)];
              m.remove();
              return result;
            });
            return Math.max(10 * drawn[0][0] / drawn[1][0], drawn[0][1] / 11);""")

    def test_the_window_its_place_size_and_texts(self):
        growth = self.text_growth()
        self.assertGreater(growth, self.least_growth)
        frame = self.js("return vk.rect(vk.win())")
        scale = frame[2] / 345
        # As much larger as a line of the design's 13 pixels, grown as the
        # text has, to a whole pixel: within 4 %.
        self.assertAlmostEqual(growth, scale, delta=0.08)
        self.assertAlmostEqual(322 * scale, frame[3], delta=1)
        self.assertTrue(self.js("return vk.inView(vk.win())"), "the window is wholly in view")
        # Every control at its place, grown as the window has.
        for text, design in ((AREA, (222, 86, 81, 33)), (CLOSE, (221, 144, 89, 33))):
            place = self.js("return vk.inClient(vk.byText(arguments[0]))", text)
            for got, designed in zip(place, design):
                self.assertAlmostEqual(designed * scale, got, delta=1.5)
        place = self.js("return vk.inClient(vk.memo())")
        for got, designed in zip(place, (24, 56, 169, 161)):
            self.assertAlmostEqual(designed * scale, got, delta=1.5)
        # No text spills out of its control or runs into another's, and the
        # button's caption keeps to one line.
        rects = {}
        for text in TEXTS:
            with self.subTest(text=text):
                # The text itself, not a link's touch target around it.
                spill = self.js("const e = vk.byText(arguments[0]), range = document.createRange();"
                                "range.selectNodeContents(e);"
                                "const t = range.getBoundingClientRect(), b = e.getBoundingClientRect();"
                                "return Math.max(b.left - t.left, t.right - b.right,"
                                "                b.top - t.top, t.bottom - b.bottom)", text)
                self.assertLessEqual(spill, 0.5)
                rects[text] = self.js("return vk.rect(vk.byText(arguments[0]))", text)
        self.assertEqual(1, self.js("return vk.byText(arguments[0]).getClientRects().length",
                                    AREA))
        for first in TEXTS:
            for second in TEXTS[TEXTS.index(first) + 1:]:
                a, b = rects[first], rects[second]
                overlap = (a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and
                           a[1] < b[1] + b[3] and b[1] < a[1] + a[3])
                self.assertFalse(overlap, "%r runs into %r" % (first, second))
        # The longest point of the list still takes one line of the text box:
        # laid out without wrapping, no line is wider than the box.
        self.assertTrue(self.js("""
            const memo = vk.memo(), wrap = memo.wrap, overflow = memo.style.overflowX;
            memo.wrap = "off";
            memo.style.overflowX = "auto";
            const fits = memo.scrollWidth <= memo.clientWidth;
            memo.wrap = wrap;
            memo.style.overflowX = overflow;
            return fits;"""), "a point of the list wraps")

    def test_the_area_answers_in_a_box_that_grows_too(self):
        scale = self.js("return vk.rect(vk.win())[2]") / 345
        self.press(AREA)
        self.assertEqual(MEASURED, self.wait_for_box())
        ok = self.js("return vk.rect(vk.box().querySelector('.web-box-ok'))")
        self.assertAlmostEqual(75 * scale, ok[2], delta=1)
        self.assertAlmostEqual(23 * scale, ok[3], delta=1)
        self.assertTrue(self.js("return vk.boxCentred()"))
        self.engine.key("Return")
        self.wait_box_gone()
        self.js("vk.memo().value += ' '")
        self.assertEqual(REFUSED, self.answer())


class ChromiumLargerTextTest(LargerTextTable, unittest.TestCase):
    engine_module, engine_class = "engines", "Chromium"


class FirefoxLargerTextTest(LargerTextTable, unittest.TestCase):
    engine_module, engine_class = "firefox", "Firefox"


class FirefoxTextZoomTest(LargerTextTable, unittest.TestCase):
    """The desktop's text made 150 % as large, which Firefox applies to text
    only."""
    engine_module, engine_class = "firefox", "Firefox"
    settings = {"text_zoom": 1.5}
    least_growth = 1.4


class WebKitLargerTextTest(LargerTextTable, unittest.TestCase):
    engine_module, engine_class = "webkit", "WebKit"
    undo_key = False


class StartTable(OneEngine):
    """What a person sees of a start that does not go as it should: the
    page's own words where its scripts never come, the start script's
    message where the program cannot be had, and its loading sign while the
    program comes slowly. The page is reached through a host that
    misbehaves on request (faults.FaultyHost). In Firefox and WebKit only:
    Chromium's driver waits for a page to load before it runs anything more,
    and test_app.StartNoticeTest, with a driver started not to, has these
    cases and more in Chromium."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.host = FaultyHost(cls.engine.server) if cls.engine else None

    @classmethod
    def tearDownClass(cls):
        if cls.host:
            cls.host.close()
        super().tearDownClass()

    def tearDown(self):
        # A page that started leaves a service worker, which would serve the
        # next case's page from its store; what the failures said in the
        # console stays there.
        self.host.faults.clear()
        self.js("""
            for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
            for (const name of await caches.keys()) await caches.delete(name);""")
        self.engine.messages()

    def wait_kept(self):
        """The page's worker is registered once the window is there: a case
        that starts the program ends once the worker has kept the page,
        rather than while WebKit still registers it, which the next case's
        clearing could then wait on for good."""
        wait_until(lambda: self.js(
            "const r = await navigator.serviceWorker.getRegistration();"
            "return !!(r && r.active && r.active.state == 'activated')"), 30,
            "the page kept by its worker")

    def go(self, **faults):
        """Opens the page through the host with the faults given, by file,
        and returns once the new page is there, however far it has got."""
        self.host.faults = {"/" + file.replace("_", "."): fault for file, fault in faults.items()}
        self.js("window.vkLeaving = true")

        def arrived():
            try:
                return self.js("return !window.vkLeaving && location.href == arguments[0]",
                               self.host.url("index.html"))
            except (AssertionError, RuntimeError):
                return False  # between two documents

        self.engine.open(self.host.url("index.html"), wait=False)
        wait_until(arrived, 20, "the page to open")
        # Asked for its text before its style has come, Firefox lays the page
        # out without it, as it never shows it.
        wait_until(lambda: self.js("return getComputedStyle(document.documentElement)"
                                   ".backgroundColor") == PAGE_BACKGROUND, 10, "the page's style")

    def wait_text(self, part, timeout):
        """Waits until the page shows a text with part in it; returns the
        text and the moment, on the page's clock, it was first seen."""
        return wait_until(lambda: (lambda text, moment: part in text and (text, moment))(
            *self.js("return [document.body ? document.body.innerText.trim() : '',"
                     "        performance.now()]")), timeout, "the page to say %r" % part)

    def wait_painted(self):
        """Waits until the notice is on the screen, drawn: most of its area
        has its background colour."""
        colour, area = self.js("""
            const notice = document.querySelector(".web-notice"), r = notice.getBoundingClientRect();
            const rgb = getComputedStyle(notice).backgroundColor.match(/\\d+/g).map(Number);
            return [rgb.slice(0, 3), r.width * r.height * devicePixelRatio ** 2];""")

        def painted():
            counts = dict((pixel, count) for count, pixel in
                          self.engine.display.screenshot().getcolors(1 << 24))
            return counts.get(tuple(colour), 0) > area / 2

        wait_until(painted, 10, "the notice on the screen")

    def test_a_stalled_start_script_leaves_the_pages_own_words_on_the_screen(self):
        self.go(start_js=STALLED)
        text, moment = self.wait_text("没有启动", 15)
        self.assertIn("重新加载", text)
        self.assertGreaterEqual(moment, 5000)
        self.assertEqual(self.host.url("index.html"),
                         self.js("return document.querySelector('.web-notice a').href"))
        self.wait_painted()

    def test_a_module_that_cannot_be_had_is_reported_at_once(self):
        self.go(Velkaro_wasm=MISSING)
        # The start script's own finding, not its deadline's words nor the
        # page's.
        text, _ = self.wait_text("无法启动：程序没有完整下载", 15)
        self.assertIn("请检查网络连接", text)
        self.assertEqual("重试", self.js("return document.activeElement.textContent"))
        self.wait_painted()

    def test_a_module_sent_as_another_type_starts_from_its_bytes(self):
        self.engine.messages()
        self.go(Velkaro_wasm=WRONG_TYPE)
        wait_until(lambda: self.js("return !!document.querySelector('.web-window:not([hidden])')"),
                   20, "the window")
        said = self.engine.messages()
        self.assertEqual(1, len(said), said)
        self.assertIn("text/plain", said[0])
        self.wait_kept()

    def test_a_slow_module_shows_the_loading_sign_until_the_window(self):
        self.go(Velkaro_wasm=Slow(8))
        self.wait_text("正在加载", 8)
        self.wait_painted()
        wait_until(lambda: self.js("const p = document.querySelector('.web-notice progress');"
                                   "return !!p && p.position > 0.1 && p.position < 0.9"), 10,
                   "the loading sign to show how far the download is")
        wait_until(lambda: self.js("return !!document.querySelector('.web-window:not([hidden])')"),
                   20, "the window")
        self.assertFalse(self.js("return !!document.querySelector('.web-notice')"))
        self.wait_kept()


class NoWebAssemblyTable(OneEngine):
    """WebAssembly switched off by the person's setting: the page says so,
    and what to do, with no retry, and the console has one line of it."""

    settings = {"webassembly": False}

    def test_the_page_says_webassembly_is_off_and_what_to_do(self):
        self.engine.open("index.html", wait=False)

        def said_so():
            try:
                text = self.js("return document.body ? document.body.innerText.trim() : ''")
            except (AssertionError, RuntimeError):
                return False  # between two documents
            return "WebAssembly" in text and text

        text = wait_until(said_so, 20, "the page to say WebAssembly is off")
        self.assertIn("换用其他浏览器", text)
        self.assertNotIn("网络", text)
        self.assertFalse(self.js("return !!document.querySelector('.web-notice button')"))
        wait_until(lambda: self.js("return document.readyState") == "complete", 10,
                   "the page to load")
        self.assertEqual(text, self.js("return document.body.innerText.trim()"))
        said = self.engine.messages()
        self.assertEqual(1, len(said), said)
        self.assertIn("WebAssembly", said[0])


class FirefoxNoWebAssemblyTest(NoWebAssemblyTable, unittest.TestCase):
    engine_module, engine_class = "firefox", "Firefox"


class FirefoxStartTest(StartTable, unittest.TestCase):
    engine_module, engine_class = "firefox", "Firefox"


class WebKitStartTest(StartTable, unittest.TestCase):
    engine_module, engine_class = "webkit", "WebKit"


if __name__ == "__main__":
    unittest.main()
