"""The page in headless Chromium: what a person sees, types and clicks.

VELKARO_PAGE names the folder with the built page (index.html, Velkaro.js,
Velkaro.wasm, velkaro.ico)."""

import base64
import os
import pathlib
import unittest

from browser import Browser, wait_until

PAGE = os.environ.get("VELKARO_PAGE", "")
SOURCE = pathlib.Path(__file__).resolve().parents[2]

SAMPLE_LINES = [
    "11429.3266，3703.6402", "11429.1902，3703.3349", "11429.3166，3703.6503",
    "11429.1229，3703.3325", "11429.3166，3703.6404", "11429.1905，3703.3327",
    "11429.3266，3703.6408", "11429.1925，3703.3328", "11429.4264，3703.6405",
    "11429.1921，3703.3322", "11429.3224，3703.6401"]
MEASURED = "计算结果: 1125.0 平方米"
REFUSED = "请输入正确的能构成闭合形状的gps数据"
LINK = "http://www.vk.example/GPS/"
CLOSE, AREA = "关闭程序", "计算面积"

# Helpers that run in the page. The program's elements are found by what a
# person sees of them: their text.
PAGE_HELPERS = """
window.vk = {
  win: () => document.querySelector(".web-window"),
  shown: () => { const w = vk.win(); return !!w && !w.hidden; },
  client: () => vk.win().querySelector(".web-client"),
  controls: () => Array.from(vk.client().querySelectorAll(".web-control")),
  byText: (text) => vk.controls().find(e => e.tagName != "TEXTAREA" && e.textContent == text),
  memo: () => vk.client().querySelector("textarea"),
  box: () => { const d = document.querySelector("dialog"); return d && d.open ? d : null; },
  rect: (e) => { const r = e.getBoundingClientRect();
                 return [r.left, r.top, r.width, r.height]; },
  inClient: (e) => { const c = vk.client().getBoundingClientRect(), r = e.getBoundingClientRect();
                     return [r.left - c.left, r.top - c.top, r.width, r.height]; },
};
"""


def have_browser():
    from browser import CHROMIUM, CHROMEDRIVER
    return os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK)


class PageTest(unittest.TestCase):
    """One browser and server for the cases of a class; each case loads the
    page afresh and starts with the window shown."""

    width, height = 1024, 768
    # Runs in every page before the page's own scripts.
    page_script = None
    # A phone's visible area, width and height in CSS pixels, for the cases
    # that run on one; None for a desktop browser's window.
    phone = None
    # Whether each case starts with the page loaded and the window shown.
    load_at_start = True
    # The page's address on the class's server.
    page_path = "index.html"
    # How the browser opens a page: "normal" returns once it has loaded.
    page_load = "normal"
    # Chromium's arguments and a person's settings in its profile, for a
    # class whose browser is set otherwise than by default.
    browser_arguments = ()
    preferences = None

    @classmethod
    def served_folder(cls):
        """The folder the class's server serves: the built page."""
        return PAGE

    @classmethod
    def setUpClass(cls):
        cls.browser = None
        if not PAGE or not have_browser():
            return
        cls.browser = Browser(cls.served_folder(), cls.width, cls.height, cls.page_load,
                              arguments=cls.browser_arguments, preferences=cls.preferences)
        if cls.page_script:
            cls.browser.before_each_page(cls.page_script)

    @classmethod
    def tearDownClass(cls):
        if cls.browser:
            cls.browser.close()

    def setUp(self):
        if not PAGE:
            self.skipTest("VELKARO_PAGE is not set")
        if not self.browser:
            self.skipTest("Chromium or chromedriver is not installed")
        self.driver = self.browser.driver
        self.driver.set_window_size(self.width, self.height)
        if self.phone:
            self.emulate_phone(*self.phone, wait=False)
        self.browser.console_errors()  # what earlier cases left in the log
        if self.load_at_start:
            self.load()

    def emulate_phone(self, width, height, wait=True):
        """A touch screen of device scale 3 whose visible area is width x
        height CSS pixels; called again with the sides swapped, the phone
        turned. Waits until the page has the new area, unless there is no
        page yet."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 5})
        if wait:
            wait_until(lambda: self.js("return [document.documentElement.clientWidth,"
                                       "        document.documentElement.clientHeight]")
                       == [width, height], 10, "the phone's visible area")

    def load(self, path=None):
        """Opens the page (the class's page_path, unless given) and waits for
        the window; a start that fails reports what the console has."""
        self.browser.open(path or self.page_path)
        self.js(PAGE_HELPERS)
        try:
            wait_until(lambda: self.js("return vk.shown()"), 20, "the window")
        except AssertionError as error:
            console = [entry["message"] for entry in self.driver.get_log("browser")]
            raise AssertionError("%s; the console has %r" % (error, console)) from None

    def tearDown(self):
        # Whatever a test did, the page logged no error meanwhile.
        if self.browser:
            self.assertEqual([], self.browser.console_errors())

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def actions(self):
        from selenium.webdriver.common.action_chains import ActionChains
        return ActionChains(self.driver, duration=0)

    def keys(self, *keys):
        self.actions().send_keys(*keys).perform()

    def element(self, text):
        element = self.js("return vk.byText(arguments[0])", text)
        self.assertIsNotNone(element, "no control reads %r" % text)
        return element

    def click(self, element):
        """A person's click: the pointer moved onto the element and pressed."""
        self.actions().move_to_element(element).click().perform()

    def click_at(self, left, top, width, height):
        """A person's click in the middle of a rectangle of the page, whatever
        element is there."""
        self.drag(left + width / 2, top + height / 2, left + width / 2, top + height / 2)

    def drag(self, from_x, from_y, to_x, to_y):
        """The pointer pressed at one point of the page and released at
        another, or at the same one: a click."""
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        pointer = ActionBuilder(self.driver, duration=0)
        pointer.pointer_action.move_to_location(int(from_x), int(from_y))
        pointer.pointer_action.pointer_down()
        pointer.pointer_action.move_to_location(int(to_x), int(to_y))
        pointer.pointer_action.pointer_up()
        pointer.perform()

    def active_text(self):
        return self.js("const e = document.activeElement;"
                       "return e.tagName == 'TEXTAREA' ? 'text box' : e.textContent")

    def wait_for_box(self):
        return wait_until(lambda: self.js("return vk.box()"), 10, "the message box")

    def box_text(self):
        return self.js("return vk.box().querySelector('#web-box-text').textContent")

    def wait_box_gone(self):
        wait_until(lambda: self.js("return !document.querySelector('dialog')"), 10,
                   "the message box to go")

    def answer(self):
        """Clicks 计算面积, returns the box's text and dismisses it with Enter."""
        self.click(self.element(AREA))
        self.wait_for_box()
        text = self.box_text()
        self.keys(self.keyboard().ENTER)
        self.wait_box_gone()
        return text

    @staticmethod
    def keyboard():
        from selenium.webdriver.common.keys import Keys
        return Keys

    def wait_ended(self):
        wait_until(lambda: self.js("return !vk.win() && !document.querySelector('dialog')"), 10,
                   "the window to go")
        # The program has returned from main: it waits for nothing any more.
        wait_until(lambda: self.js("return Asyncify.currData === null && Asyncify.state === 0"),
                   10, "the program to end")


class ScreenTest(PageTest):
    def test_window_frame_place_and_caption(self):
        self.assertEqual([263, 180, 345, 322], self.js("return vk.rect(vk.win())"))
        self.assertEqual("Velkaro v1.0", self.js(
            "return vk.win().querySelector('.web-caption').textContent"))
        icon = self.js("return vk.win().querySelector('.web-icon')")
        wait_until(lambda: self.js("return arguments[0].complete && arguments[0].naturalWidth",
                                   icon), 10, "the title bar icon")
        self.assertEqual([32, 32], self.js(
            "return [arguments[0].naturalWidth, arguments[0].naturalHeight]", icon))
        self.assertTrue(self.js("return vk.win().querySelector('.web-close').offsetWidth > 0"))

    def test_the_frame_is_drawn_exactly_in_its_box(self):
        # The frame's dark grey line right inside the window's box, and right
        # outside it the page's blue, darkened where the window casts its
        # shadow.
        from io import BytesIO
        from PIL import Image
        shot = Image.open(BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")
        for x, y in ((262, 300), (263 + 345, 300), (400, 179), (400, 180 + 322)):
            with self.subTest(outside=(x, y)):
                red, green, blue = shot.getpixel((x, y))
                self.assertGreater(blue, red + 40)
        for x, y in ((263, 300), (263 + 344, 300), (400, 180)):
            with self.subTest(inside=(x, y)):
                self.assertEqual((64, 64, 64), shot.getpixel((x, y)))

    def test_the_window_and_the_box_share_one_button_face(self):
        faces = self.js("const c = e => getComputedStyle(e).backgroundColor;"
                        "return [c(vk.win()), c(vk.client())]")
        self.click(self.element(AREA))
        box = self.wait_for_box()
        faces.append(self.js("return getComputedStyle(arguments[0]).backgroundColor", box))
        self.assertEqual(1, len(set(faces)), faces)

    def test_controls_at_their_designed_places_with_exact_texts(self):
        # text, left, top, and for the controls that do not size themselves,
        # width and height, in the client area.
        table = [
            ("经度  ", 40, 24, None, None),
            ("纬度  ", 112, 24, None, None),
            ("仅支持计算平面       ", 208, 64, None, None),
            (AREA, 222, 86, 81, 33),
            (CLOSE, 221, 144, 89, 33),
            ("作者主页:     ", 116, 240, None, None),
            ("www.vk.example/GPS", 188, 239, None, None),
            ("软件升级     ", 21, 250, None, None),
            ("作者电话 :       12345678901           ", 117, 261, None, None),
        ]
        for text, left, top, width, height in table:
            with self.subTest(text=text):
                got = self.js("return vk.inClient(arguments[0])", self.element(text))
                self.assertEqual([left, top], got[:2])
                if width is not None:
                    self.assertEqual([width, height], got[2:])
        self.assertEqual([24, 56, 169, 161], self.js("return vk.inClient(vk.memo())"))
        self.assertEqual("\n".join(SAMPLE_LINES) + "\n", self.js("return vk.memo().value"))
        self.assertEqual(10, self.js("return vk.controls().length"))

    def test_the_text_box_has_its_scroll_bar_and_wraps_its_lines(self):
        # Its eleven lines fit, and the vertical scroll bar stands all the
        # same; a line longer than the box wraps, and no horizontal one comes.
        bar = self.js("const m = vk.memo(), s = getComputedStyle(m);"
                      "return m.offsetWidth - m.clientWidth - parseFloat(s.borderLeftWidth)"
                      " - parseFloat(s.borderRightWidth)")
        self.assertGreater(bar, 0)
        rows = self.js("const m = vk.memo(); m.value = '1'.repeat(2000);"
                       "return [m.scrollWidth <= m.clientWidth, m.scrollHeight > m.clientHeight]")
        self.assertEqual([True, True], rows)

    def test_trailing_spaces_take_their_room(self):
        for text in ["经度  ", "仅支持计算平面       ", "作者主页:     ", "软件升级     "]:
            with self.subTest(text=text):
                widths = self.js(
                    "const e = arguments[0], r = document.createRange();"
                    "r.setStart(e.firstChild, 0);"
                    "r.setEnd(e.firstChild, e.textContent.trimEnd().length);"
                    "return [e.getBoundingClientRect().width, r.getBoundingClientRect().width];",
                    self.element(text))
                self.assertGreater(widths[0], widths[1] + 4)

    def test_tab_title_and_icon(self):
        self.assertEqual("Velkaro", self.driver.title)
        ico = (SOURCE / "resources" / "velkaro.ico").read_bytes()
        # The server's Content-Security-Policy lets the page show a blob:
        # image but no script fetch one: reading the icon back takes a page
        # loaded with the policy set aside.
        self.driver.execute_cdp_cmd("Page.setBypassCSP", {"enabled": True})
        try:
            self.load()
            served = self.driver.execute_async_script(
                "const done = arguments[0];"
                "fetch(document.querySelector('link[rel=icon]').href).then(r => r.arrayBuffer())"
                ".then(b => { let s = ''; new Uint8Array(b).forEach(c => s += String.fromCharCode(c));"
                "             done(btoa(s)); });")
        finally:
            self.driver.execute_cdp_cmd("Page.setBypassCSP", {"enabled": False})
        self.assertEqual(ico, base64.b64decode(served))

    def test_fonts_are_the_systems_own(self):
        family = self.js("return getComputedStyle(vk.byText(arguments[0])).fontFamily", AREA)
        # A Chinese face on Windows, macOS and iOS, Linux and Android.
        for face in ("Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", "Droid Sans Fallback"):
            self.assertIn(face, family)
        self.assertEqual(0, self.js("return document.fonts.size"))
        loaded = self.js("return performance.getEntriesByType('resource').map(e => e.name)")
        names = {name.rsplit("/", 1)[-1] for name in loaded if not name.startswith("blob:")}
        # The browser may also look at the app's manifest and an icon it names.
        names -= {"manifest.webmanifest", "velkaro-192.png", "velkaro-512.png",
                  "velkaro-maskable-512.png"}
        self.assertEqual({"velkaro.css", "start.js", "Velkaro.js", "Velkaro.wasm", "velkaro.ico"},
                         names)


class KeyboardTest(PageTest):
    def test_focus_starts_on_the_close_button(self):
        self.assertEqual(CLOSE, self.active_text())

    def test_enter_or_space_on_the_close_button_ends_the_program(self):
        for key in ("ENTER", "SPACE"):
            with self.subTest(key=key):
                if key != "ENTER":
                    self.load()
                self.assertEqual(CLOSE, self.active_text())
                self.keys(getattr(self.keyboard(), key))
                self.wait_ended()

    def test_tab_and_shift_tab_cycle_inside_the_window(self):
        K = self.keyboard()
        forward = ["text box", AREA, CLOSE, "text box", AREA, CLOSE]
        for expected in forward:
            self.keys(K.TAB)
            self.assertEqual(expected, self.active_text())
        for expected in reversed([CLOSE] + forward[:-1]):
            self.actions().key_down(K.SHIFT).send_keys(K.TAB).key_up(K.SHIFT).perform()
            self.assertEqual(expected, self.active_text())

    def test_enter_in_the_text_box_starts_a_line_and_tab_moves_on(self):
        K = self.keyboard()
        self.keys(K.TAB)
        self.keys(K.CONTROL, K.END, K.CONTROL, K.ENTER, "1")
        self.assertEqual("text box", self.active_text())
        self.assertEqual("\n".join(SAMPLE_LINES) + "\n\n1", self.js("return vk.memo().value"))
        self.keys(K.TAB)
        self.assertEqual(AREA, self.active_text())


class PauseTest(PageTest):
    # The moment the program's module is ready to run, and the moments the
    # window and each box appear, on the page's own clock.
    page_script = ("""
            window.vkTimes = {boxes: [], clicks: []};
            const streaming = WebAssembly.instantiateStreaming;
            WebAssembly.instantiateStreaming = function () {
              return streaming.apply(this, arguments).then(result => {
                vkTimes.ready = performance.now(); return result; });
            };
            new MutationObserver(() => {
              const w = document.querySelector('.web-window');
              if (w && !w.hidden && vkTimes.shown === undefined) vkTimes.shown = performance.now();
              const d = document.querySelector('dialog');
              if (d && d.open && !d.vkSeen) { d.vkSeen = true; vkTimes.boxes.push(performance.now()); }
            }).observe(document, {subtree: true, childList: true, attributes: true});
            addEventListener('click', () => vkTimes.clicks.push(performance.now()), true);
        """)

    def test_window_appears_no_sooner_than_200ms_after_start(self):
        times = self.js("return vkTimes")
        self.assertIn("ready", times)
        self.assertGreaterEqual(times["shown"] - times["ready"], 200)

    def test_every_answer_comes_no_sooner_than_200ms_after_the_click(self):
        K = self.keyboard()
        for edit in ("", "x"):
            with self.subTest(edit=edit):
                if edit:
                    self.js("vk.memo().value += arguments[0]", edit)
                self.click(self.element(AREA))
                self.wait_for_box()
                self.assertEqual(REFUSED if edit else MEASURED, self.box_text())
                times = self.js("return vkTimes")
                self.assertGreaterEqual(times["boxes"][-1] - times["clicks"][-1], 200)
                self.keys(K.ESCAPE)
                self.wait_box_gone()


class SlowProcessorTest(PauseTest):
    """A slow phone's processor, the CPU slowed 20 times: the browser takes
    turns while the window's controls are made, and the program goes on
    from each as before. Chromium slows the page in bursts, and on a busy
    machine a burst may run at full speed: so each element the page makes
    also takes 4 ms, and ten controls outlast a turn on any machine.

    Each of the program's turns is timed on the page's clock, which is the
    program's: a load on the machine makes the program slower, never its
    turns shorter than 10 ms or longer than 10 ms and the control it is
    making."""

    # Notes, on the page's clock, when the program resumes and hands the
    # thread back, and each element it makes or places in between.
    page_script = PauseTest.page_script + """
            window.vkTurns = {log: []};
            const createElement = Document.prototype.createElement;
            Document.prototype.createElement = function () {
              const until = performance.now() + 4;
              while (performance.now() < until);
              const element = createElement.apply(this, arguments);
              vkTurns.log.push(['make', until - 4, element]);
              return element;
            };
            // The program hands the thread back to the browser by a message
            // to itself on a channel of its own, and resumes when it comes;
            // the text it gives each element in between is noted too.
            const Channel = MessageChannel;
            const onmessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
            window.MessageChannel = function () {
              const channel = new Channel();
              const post = channel.port2.postMessage;
              channel.port2.postMessage = function () {
                vkTurns.log.push(['hand back', performance.now()]);
                return post.apply(this, arguments);
              };
              Object.defineProperty(channel.port1, 'onmessage', {set(handler) {
                onmessage.set.call(this, function () {
                  vkTurns.log.push(['resume', performance.now()]);
                  return handler.apply(this, arguments);
                });
              }});
              return channel;
            };
            const data = Object.getOwnPropertyDescriptor(CharacterData.prototype, 'data');
            Object.defineProperty(CharacterData.prototype, 'data', {set(value) {
              vkTurns.log.push(['show text', performance.now()]);
              data.set.call(this, value);
            }, get: data.get});
        """

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if cls.browser:
            cls.browser.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 20})

    def test_the_window_is_made_in_turns_and_then_works(self):
        times = self.js("return vkTimes")
        self.assertGreaterEqual(times["shown"] - times["ready"], 200)
        self.check_turn_lengths(self.js(
            "return vkTurns.log.map(([what, moment, element]) => [element &&"
            " element.classList.contains('web-control') ? 'control' : what, moment])"))
        self.assertEqual(MEASURED, self.answer())

    def check_turn_lengths(self, log):
        """The program hands the thread back only once it has run 10 ms, and
        once it has, starts no further control before it does."""
        turns = []
        for what, moment in log:
            if what == "resume":
                turns.append({"resumed": moment, "work": [], "handed back": None})
            elif turns and turns[-1]["handed back"] is None:
                if what == "hand back":
                    turns[-1]["handed back"] = moment
                else:
                    turns[-1]["work"].append((what, moment))
        self.assertEqual(len(self.js("return vk.controls()")),
                         sum(what == "control" for what, _ in log))
        made = [turn for turn in turns if any(what == "control" for what, _ in turn["work"])]
        self.assertGreater(len(made), 1, "every control was made in one turn: %r" % log)
        for turn in made:
            if turn["handed back"] is not None:
                self.assertGreaterEqual(turn["handed back"] - turn["resumed"], 10,
                                        "a turn handed back early: %r" % turn)
            # The program reads its clock after it resumes and before it does
            # anything on the page: so its first step is no later than the
            # start of its turn, and a step 10 ms after that is too late to
            # be followed by another control.
            work = turn["work"]
            first = work[0][1]
            last_control = max(i for i, (what, _) in enumerate(work) if what == "control")
            for what, moment in work[:last_control]:
                done = moment + (4 if what in ("make", "control") else 0)
                self.assertLess(done - first, 10, "a control was begun after the turn "
                                "had run 10 ms: %r" % turn)


class AreaTest(PageTest):
    def test_the_unchanged_list_measures(self):
        self.assertEqual(MEASURED, self.answer())
        # Asked again, the same answer.
        self.assertEqual(MEASURED, self.answer())

    def test_edits_are_refused_and_undone_edits_measure(self):
        K = self.keyboard()
        memo = lambda: self.js("return vk.memo()")
        table = [
            ("a digit typed at the end", [K.CONTROL, K.END, K.CONTROL, "7"], REFUSED),
            ("a new line", [K.CONTROL, K.END, K.CONTROL, K.ENTER], REFUSED),
            ("the last line break deleted", [K.CONTROL, K.END, K.CONTROL, K.BACKSPACE], REFUSED),
            ("a comma typed over", [K.CONTROL, K.HOME, K.CONTROL, K.DELETE], REFUSED),
            ("a character typed and deleted", [K.CONTROL, K.END, K.CONTROL, "9", K.BACKSPACE],
             MEASURED),
        ]
        for name, keys, expected in table:
            with self.subTest(name=name):
                self.js("vk.memo().value = arguments[0]", "\n".join(SAMPLE_LINES) + "\n")
                self.click(memo())
                self.keys(*keys)
                self.assertEqual(expected, self.answer())

    def test_a_nul_character_and_what_follows_it_count(self):
        # Typed or pasted at the caret, or set: the text after the NUL is part
        # of the list, which differs from the sample.
        sample = "\n".join(SAMPLE_LINES) + "\n"
        table = [
            ("pasted", "const m = vk.memo(); m.focus();"
                       "m.setSelectionRange(m.value.length, m.value.length);"
                       "document.execCommand('insertText', false, arguments[0]);"),
            ("set", "vk.memo().value += arguments[0];"),
        ]
        for way, script in table:
            with self.subTest(way=way):
                self.js("vk.memo().value = arguments[0]", sample)
                self.js(script, "\0" + "11429.3266，3703.6402\n")
                self.assertEqual(sample + "\0" + "11429.3266，3703.6402\n",
                                 self.js("return vk.memo().value"))
                self.assertEqual(REFUSED, self.answer())

    def test_the_list_given_with_cr_lf_reads_back_the_same(self):
        # The text box itself keeps LF only; the program reads CR LF.
        self.js("vk.memo().value = arguments[0]", "\r\n".join(SAMPLE_LINES) + "\r\n")
        self.assertEqual(MEASURED, self.answer())

    def test_the_box_caption_buttons_and_keys(self):
        K = self.keyboard()
        for dismiss in ("ENTER", "ESCAPE", "OK"):
            with self.subTest(dismiss=dismiss):
                self.click(self.element(AREA))
                box = self.wait_for_box()
                self.assertEqual("Velkaro", self.js(
                    "return arguments[0].querySelector('.web-caption').textContent", box))
                self.assertEqual(["OK"], self.js(
                    "return Array.from(arguments[0].querySelectorAll('button'))"
                    ".filter(b => b.offsetWidth && !b.classList.contains('web-close'))"
                    ".map(b => b.textContent)", box))
                self.assertEqual(0, self.js("return arguments[0].querySelectorAll('img, svg, canvas')"
                                            ".length", box))
                self.assertEqual(["alertdialog", "true"], self.js(
                    "return ['role', 'aria-modal'].map(a => arguments[0].getAttribute(a))", box))
                self.assertEqual("OK", self.active_text())
                if dismiss == "OK":
                    self.click(self.js("return arguments[0].querySelector('.web-box-ok')", box))
                else:
                    self.keys(getattr(K, dismiss))
                self.wait_box_gone()
                self.assertTrue(self.js("return vk.shown()"))

    def test_enter_space_and_escape_press_ok_wherever_the_box_was_clicked(self):
        # A desktop message box keeps the focus on its button: a click on its
        # face, its text or its title bar leaves the keys to OK, and so does
        # selecting the text with the pointer, which still selects it.
        places = [
            ("text", "return vk.rect(vk.box().querySelector('#web-box-text'))", False),
            ("caption", "return vk.rect(vk.box().querySelector('.web-caption'))", False),
            ("face", "const b = vk.rect(vk.box()), ok = vk.rect(vk.box().querySelector('.web-box-ok'));"
                     "return [b[0] + 2, ok[1], 4, ok[3]];", False),
            ("text, dragged across", "return vk.rect(vk.box().querySelector('#web-box-text'))", True),
        ]
        for place, where, drag in places:
            for key in ("ENTER", "SPACE", "ESCAPE"):
                with self.subTest(place=place, key=key):
                    self.click(self.element(AREA))
                    self.wait_for_box()
                    left, top, width, height = self.js(where)
                    if drag:
                        self.drag(left + 1, top + height / 2, left + width - 1, top + height / 2)
                        self.assertEqual(MEASURED, self.js("return getSelection().toString()"))
                    else:
                        self.click_at(left, top, width, height)
                    self.assertTrue(self.js("return !!vk.box()"))
                    self.assertEqual("OK", self.active_text())
                    self.keys(getattr(self.keyboard(), key))
                    self.wait_box_gone()
                    self.assertEqual(AREA, self.active_text())

    def test_the_box_is_centred_on_the_visible_area(self):
        self.click(self.element(AREA))
        box = self.wait_for_box()
        centred = ("const b = arguments[0], v = document.documentElement;"
                   "return [b.offsetLeft, b.offsetTop,"
                   "        Math.floor((v.clientWidth - b.offsetWidth) / 2),"
                   "        Math.floor((v.clientHeight - b.offsetHeight) / 2)];")
        left, top, want_left, want_top = self.js(centred, box)
        self.assertEqual([want_left, want_top], [left, top])
        # The browser's window made smaller: the box follows the new centre.
        self.driver.set_window_size(700, 560)
        wait_until(lambda: (lambda r: r[:2] == r[2:])(self.js(centred, box)), 10,
                   "the box to be centred again")
        self.assertNotEqual([left, top], self.js(centred, box)[:2])

    def test_the_box_text_wraps_at_half_the_visible_width(self):
        K = self.keyboard()
        self.js("vk.memo().value += 'x'")
        for width, wraps in ((1024, False), (300, True)):
            with self.subTest(width=width):
                self.driver.set_window_size(width, 700)
                wait_until(lambda: self.js("return document.documentElement.clientWidth")
                           <= width, 10, "the narrower page")
                self.click(self.element(AREA))
                self.wait_for_box()
                limit, text_width, lines = self.js(
                    "const t = vk.box().querySelector('#web-box-text'), r = document.createRange();"
                    "r.selectNodeContents(t);"
                    "const tops = new Set(Array.from(r.getClientRects()).map(x => x.top));"
                    "return [Math.floor(document.documentElement.clientWidth / 2),"
                    "        r.getBoundingClientRect().width, tops.size];")
                self.assertEqual(REFUSED, self.box_text())
                self.assertLessEqual(text_width, limit)
                self.assertEqual(wraps, lines > 1)
                self.keys(K.ENTER)
                self.wait_box_gone()

    def test_the_window_takes_no_input_while_the_box_is_open(self):
        K = self.keyboard()
        self.click(self.element(AREA))
        self.wait_for_box()
        # Clicks on 关闭程序, the text box and the window's close box, Tab
        # both ways and typing meant for the text box reach none of them: the
        # focus stays on OK throughout.
        targets = ["return vk.rect(vk.byText('%s'))" % CLOSE, "return vk.rect(vk.memo())",
                   "return vk.rect(vk.win().querySelector('.web-close'))"]
        for target in targets:
            self.click_at(*self.js(target))
            self.assertEqual("OK", self.active_text())
        self.keys(K.TAB)
        self.assertEqual("OK", self.active_text())
        self.actions().key_down(K.SHIFT).send_keys(K.TAB).key_up(K.SHIFT).perform()
        self.assertEqual("OK", self.active_text())
        self.keys("123")
        self.assertTrue(self.js("return !!vk.box()"))
        self.keys(K.ESCAPE)
        self.wait_box_gone()
        # Had any of it got through, the program would have ended, or the
        # list changed: the next answer shows none of it did.
        self.assertEqual(MEASURED, self.answer())
        self.assertTrue(self.js("return vk.shown()"))


class LinkTest(PageTest):
    def wait_for_tabs(self, count):
        wait_until(lambda: len(self.driver.window_handles) == count, 10, "%d tabs" % count)

    def test_links_open_the_address_in_a_new_tab_without_an_opener(self):
        for text in ("www.vk.example/GPS", "软件升级     "):
            with self.subTest(link=text):
                page = self.driver.current_window_handle
                self.click(self.element(text))
                self.wait_for_tabs(2)
                other = [h for h in self.driver.window_handles if h != page][0]
                self.driver.switch_to.window(other)
                wait_until(lambda: self.driver.current_url == LINK, 10, "the address")
                self.assertIsNone(self.js("return window.opener"))
                self.driver.close()
                self.driver.switch_to.window(page)
                self.assertTrue(self.js("return vk.shown()"))

    def test_links_are_links_that_only_their_handler_leads_anywhere(self):
        # Nothing of the address is on the page before the person clicks:
        # the handler is what opens it, and it has not run.
        for text in ("www.vk.example/GPS", "软件升级     "):
            with self.subTest(link=text):
                self.assertEqual(["link", False, -1], self.js(
                    "const a = vk.byText(arguments[0]);"
                    "return [a.getAttribute('role'), a.hasAttribute('href'), a.tabIndex];", text))
                self.assertEqual("rgb(0, 0, 255)", self.js(
                    "return getComputedStyle(vk.byText(arguments[0])).color", text))

    def test_a_blocked_pop_up_is_silent(self):
        # A click the browser does not count as the user's own: its pop-up
        # blocker stops the new tab, and the program goes on quietly.
        self.js("vk.byText('www.vk.example/GPS').click()")
        self.assertEqual(MEASURED, self.answer())
        self.assertEqual(1, len(self.driver.window_handles))

    def test_other_labels_do_nothing(self):
        for text in ("作者主页:     ", "作者电话 :       12345678901           ", "经度  "):
            with self.subTest(label=text):
                self.click(self.element(text))
                self.assertEqual(MEASURED, self.answer())
                self.assertEqual(1, len(self.driver.window_handles))


class ClosingTest(PageTest):
    def test_close_button_and_close_box_end_the_program(self):
        for way in ("close button", "close box"):
            with self.subTest(way=way):
                if way == "close box":
                    self.load()
                    target = self.js("return vk.win().querySelector('.web-close')")
                else:
                    target = self.element(CLOSE)
                self.click(target)
                self.wait_ended()
                self.assertEqual("", self.js("return document.body.innerText.trim()"))

    def test_reloading_starts_the_program_again(self):
        self.click(self.element(CLOSE))
        self.wait_ended()
        self.driver.refresh()
        self.js(PAGE_HELPERS)
        wait_until(lambda: self.js("return vk.shown()"), 20, "the window again")
        self.assertEqual(CLOSE, self.active_text())
        self.assertEqual(MEASURED, self.answer())


class AccessibilityTest(PageTest):
    def nodes(self):
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        found = []
        for node in tree:
            if node.get("ignored"):
                continue
            role = node.get("role", {}).get("value")
            name = node.get("name", {}).get("value", "")
            description = node.get("description", {}).get("value", "")
            found.append((role, name, description))
        return found

    def test_buttons_links_and_the_named_text_box(self):
        nodes = self.nodes()
        for role, name in [("button", CLOSE), ("button", AREA), ("textbox", "经度 纬度"),
                           ("link", "www.vk.example/GPS"), ("link", "软件升级")]:
            with self.subTest(role=role, name=name):
                self.assertIn((role, name), [(r, n) for r, n, _ in nodes])

    def test_the_box_is_an_alert_dialog_read_with_its_text(self):
        self.click(self.element(AREA))
        self.wait_for_box()
        nodes = self.nodes()
        self.assertIn(("alertdialog", "Velkaro", MEASURED), nodes)
        self.assertIn(("button", "OK"), [(r, n) for r, n, _ in nodes])

    def test_while_the_box_is_open_a_screen_reader_meets_only_the_box(self):
        # As with a modal dialog: the window, its controls and their texts
        # are out of the tree while the box is open, and back once it closes.
        window = [("region", "Velkaro v1.0"), ("button", CLOSE), ("button", AREA),
                  ("textbox", "经度 纬度"), ("link", "www.vk.example/GPS")]
        self.click(self.element(AREA))
        self.wait_for_box()
        named = {(r, n) for r, n, _ in self.nodes()}
        self.assertIn(("button", "OK"), named)
        self.assertEqual([], [node for node in window if node in named])
        self.assertEqual([], self.js(
            "return Array.from(vk.win().querySelectorAll('button, a, textarea'))"
            ".filter(e => !e.inert && e.tabIndex >= 0).map(e => e.textContent)"))
        self.keys(self.keyboard().ENTER)
        self.wait_box_gone()
        named = {(r, n) for r, n, _ in self.nodes()}
        self.assertEqual(window, [node for node in window if node in named])


class ForcedColoursTest(PageTest):
    """A high-contrast theme (forced colours, as Windows draws them): the
    links still read as links, the caption bar as a bar, and the focus shows."""

    def setUp(self):
        super().setUp()
        if self.browser:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "forced-colors", "value": "active"}]})
            self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setEmulatedMedia",
                            {"features": []})

    def test_links_caption_bar_and_focus_keep_their_part(self):
        colour = "return getComputedStyle(arguments[0]).color"
        # The theme's link colour, as it draws a link of the browser's own.
        link = self.js("const a = document.createElement('a'); a.href = '#'; a.textContent = 'x';"
                       "document.body.append(a); const c = getComputedStyle(a).color;"
                       "a.remove(); return c")
        text = self.js(colour, self.element("作者主页:     "))
        self.assertNotEqual(link, text)
        for label, underlined in (("www.vk.example/GPS", True), ("软件升级     ", False)):
            with self.subTest(label=label):
                element = self.element(label)
                self.assertEqual(link, self.js(colour, element))
                self.assertEqual(underlined, "underline" in self.js(
                    "return getComputedStyle(arguments[0]).textDecorationLine", element))
        # The caption bar, where no text is, as the person sees it: not in
        # the colour of the window's face.
        from io import BytesIO
        from PIL import Image
        shot = Image.open(BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")
        bar = self.js("return vk.rect(vk.win().querySelector('.web-title'))")
        face = self.js("return vk.rect(vk.client())")
        self.assertNotEqual(shot.getpixel((int(bar[0] + bar[2] * 0.7), int(bar[1] + bar[3] / 2))),
                            shot.getpixel((int(face[0] + 5), int(face[1] + 5))),
                            "the caption bar is drawn as a bar")
        for expected in ["text box", AREA, CLOSE]:
            self.keys(self.keyboard().TAB)
            self.assertEqual(expected, self.active_text())
            self.assertNotEqual("none", self.js(
                "return getComputedStyle(document.activeElement).outlineStyle"))


class ConsoleTest(PageTest):
    def test_a_whole_session_logs_no_error(self):
        self.assertEqual(MEASURED, self.answer())
        self.js("vk.memo().value += '1'")
        self.assertEqual(REFUSED, self.answer())
        page = self.driver.current_window_handle
        self.click(self.element("软件升级     "))
        wait_until(lambda: len(self.driver.window_handles) == 2, 10, "the new tab")
        self.driver.switch_to.window([h for h in self.driver.window_handles if h != page][0])
        self.driver.close()
        self.driver.switch_to.window(page)
        self.click(self.element(CLOSE))
        self.wait_ended()
        self.assertEqual([], self.browser.console_errors())


if __name__ == "__main__":
    unittest.main()
