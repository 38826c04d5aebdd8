"""The page in each of the three browser engines, behind one small interface,
for the tests that every engine must pass.

- Chromium: headless, driven by chromedriver; its keys and clicks go through
  the browser's own input pipeline (DevTools), as a person's do.
- Firefox (Gecko): headed on a private X server, driven over WebDriver BiDi;
  keys and clicks are real X input from xdotool.
- WebKit: a bare WebKitGTK view in a GTK window of the test's own, headed on
  a private X server; keys and clicks are real X input from xdotool.

WebDriver's synthetic keys can differ from a person's (WebKitGTK reports a
real Shift+Tab as key "Unidentified"), so the engines that run headed get
only real input.

Every engine serves the page through its own nginx (browser.Server) and runs
with a profile folder of its own; none touches what else runs on the
machine.
"""

import contextlib
import json
import os
import shutil
import subprocess
import unittest

from browser import die_with_parent, end_process, wait_until


class Display:
    """A private X server (Xvfb), with no window manager: windows stand where
    they are put, and the one given the input focus keeps it."""

    def __init__(self, width=1280, height=1024):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        os.close(write)
        # Xvfb writes its display number once it accepts connections.
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def env(self, home, **more):
        """The environment of a browser that draws on this display, with its
        home, its XDG folders and its runtime folder inside the folder home,
        and no session bus: nothing of the user's desktop reaches it. The
        system's own folders stay, for the fonts, schemas and icons that a
        GTK program needs."""
        folders = {"HOME": "home", "XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data",
                   "XDG_CACHE_HOME": "cache", "XDG_STATE_HOME": "state", "XDG_RUNTIME_DIR": "run"}
        env = dict(os.environ, DISPLAY=self.name, XDG_CONFIG_DIRS="/etc/xdg",
                   XDG_DATA_DIRS="/usr/local/share:/usr/share", NO_AT_BRIDGE="1")
        for variable, name in folders.items():
            env[variable] = os.path.join(home, name)
            os.makedirs(env[variable], mode=0o700, exist_ok=True)
        for variable in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY",
                         "BROWSER"):
            env.pop(variable, None)
        env.update(more)
        return env

    def xdotool(self, *arguments):
        """Runs xdotool on this display; returns what it printed."""
        env = dict(os.environ, DISPLAY=self.name)
        return subprocess.run(["xdotool", *map(str, arguments)], env=env, check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=30).stdout

    def screenshot(self):
        """What the screen shows, as a PIL image."""
        import io

        from PIL import Image
        shot = subprocess.run(["import", "-display", self.name, "-window", "root", "png:-"],
                              check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=30).stdout
        return Image.open(io.BytesIO(shot)).convert("RGB")

    def close(self):
        end_process(self.process)


class Engine:
    """One browser engine showing the page, with its own server and profile.

    Scripts run as the body of an async function in the page's main frame:
    `return` gives the value, a promise is awaited, and the value comes back
    through JSON. Positional arguments reach the body as `arguments`, also
    through JSON (no elements: find them again in the script).

    Keys are named as xdotool names them: "Tab", "shift+Tab", "Return",
    "space", "Escape", "ctrl+End", "BackSpace". Coordinates are CSS pixels of
    the page's viewport, as getBoundingClientRect() gives them."""

    name = ""

    def __init__(self, folder, width=1024, height=768, phone=False, settings=None):
        """Serves the folder on the engine's own server (self.server, a
        browser.Server) and starts the engine with a view of width x height
        CSS pixels; with phone, on a touch screen of that size. Settings are
        a person's own, set in the engine's profile before it starts:
        "minimum_font_size" (CSS pixels), "text_zoom" (text only, 1.5 for
        150 %) and "webassembly" (False: switched off); an engine that cannot
        be set so skips."""
        raise NotImplementedError

    def open(self, path="index.html", wait=True):
        """Loads the page at path on the engine's server, or at a whole
        address, and returns once its document has been parsed; with wait
        False, at once, for a page that never finishes (where the engine
        can: not Chromium, whose driver waits for a page to load before it
        runs anything more)."""
        raise NotImplementedError

    def address(self, path):
        return path if "://" in path else self.server.url(path)

    def js(self, body, *arguments):
        expression = ("(async function () {\n%s\n}).apply(null, %s)"
                      ".then(v => JSON.stringify({value: v === undefined ? null : v}),"
                      "      e => JSON.stringify({failed: String(e)}))"
                      % (body, json.dumps(list(arguments))))
        result = json.loads(self.evaluate(expression))
        if "failed" in result:
            raise AssertionError("the script failed in %s: %s" % (self.name, result["failed"]))
        return result["value"]

    def evaluate(self, expression):
        """The string that the promise of the expression resolves to."""
        raise NotImplementedError

    def key(self, *keys):
        """Presses each key, or chord of keys, in turn."""
        raise NotImplementedError

    def type(self, text):
        """Types plain ASCII text at the focus."""
        raise NotImplementedError

    def click(self, x, y):
        """A press and release of the primary pointer at a point of the page."""
        raise NotImplementedError

    def tap(self, x, y):
        """A finger's tap at a point of the page (phone only)."""
        raise NotImplementedError

    def set_view(self, width, height):
        """Makes the page's viewport width x height CSS pixels, as a browser
        window made smaller or larger, or a phone turned, and waits until the
        page has it."""
        raise NotImplementedError

    def wait_view(self, width, height):
        wait_until(lambda: self.js("return [document.documentElement.clientWidth,"
                                   "        document.documentElement.clientHeight]")
                   == [width, height], 10, "a %dx%d view" % (width, height))

    def messages(self):
        """The console's warnings and errors since the last call, the
        browser's own (a policy it does not know, a preload unused) as well as
        the page's, one string each."""
        raise NotImplementedError

    def opened(self, count=1):
        """Waits until the page has opened count tabs or windows since the
        last call, and returns every one it has opened, as (address, whether
        it has an opener) once each has loaded; closes them."""
        raise NotImplementedError

    def close(self):
        """Ends the browser, then its display and its server, and removes its
        profile: each of them even where the one before failed, and only
        what __init__ got as far as starting (None where it did not)."""
        with contextlib.ExitStack() as stack:
            stack.callback(shutil.rmtree, self.profile, ignore_errors=True)
            if self.server:
                stack.callback(self.server.close)
            if self.display:
                stack.callback(self.display.close)
            self.end_browser()

    def end_browser(self):
        """Ends the browser's processes, those that __init__ started."""
        raise NotImplementedError


# xdotool's key names, as the Chromium engine sends them through selenium.
def _selenium_key(name):
    from selenium.webdriver.common.keys import Keys
    special = {"Tab": Keys.TAB, "Return": Keys.ENTER, "space": Keys.SPACE,
               "Escape": Keys.ESCAPE, "BackSpace": Keys.BACKSPACE, "Delete": Keys.DELETE,
               "End": Keys.END, "Home": Keys.HOME, "shift": Keys.SHIFT, "ctrl": Keys.CONTROL,
               "alt": Keys.ALT}
    return special.get(name, name)


class Chromium(Engine):
    name = "Chromium"

    @staticmethod
    def missing():
        """What is not installed of what the engine needs, or None."""
        from browser import CHROMIUM, CHROMEDRIVER
        for program in (CHROMIUM, CHROMEDRIVER):
            if not os.access(program, os.X_OK):
                return program
        return None

    def __init__(self, folder, width=1024, height=768, phone=False, settings=None):
        from browser import Browser
        settings = settings or {}
        preferences, arguments = {}, []
        if "minimum_font_size" in settings:
            size = settings["minimum_font_size"]
            preferences = {"webkit": {"webprefs": {"minimum_font_size": size,
                                                   "minimum_logical_font_size": size}}}
        if "text_zoom" in settings:
            raise unittest.SkipTest("Chromium on a desktop has no text-only zoom")
        # Without its JIT, V8 has no WebAssembly at all.
        if settings.get("webassembly") is False:
            arguments.append("--js-flags=--jitless")
        self.browser = Browser(folder, width, height, arguments=arguments,
                               preferences=preferences)
        self.server = self.browser.server
        self.driver = self.browser.driver
        self.page = None
        self.phone = phone
        if phone:
            self.set_view(width, height, wait=False)

    def open(self, path="index.html", wait=True):
        if not wait:
            raise NotImplementedError("chromedriver waits for every page to load")
        self.driver.get(self.address(path))
        self.page = self.driver.current_window_handle

    def evaluate(self, expression):
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; (%s).then(done);" % expression)

    def key(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        for chord in keys:
            names = [_selenium_key(name) for name in chord.split("+")]
            actions = ActionChains(self.driver, duration=0)
            for modifier in names[:-1]:
                actions.key_down(modifier)
            actions.send_keys(names[-1])
            for modifier in reversed(names[:-1]):
                actions.key_up(modifier)
            actions.perform()

    def type(self, text):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver, duration=0).send_keys(text).perform()

    def click(self, x, y):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        pointer = ActionBuilder(self.driver, duration=0)
        pointer.pointer_action.move_to_location(int(x), int(y))
        pointer.pointer_action.click()
        pointer.perform()

    def tap(self, x, y):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": "touchEnd", "touchPoints": []})

    def set_view(self, width, height, wait=True):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3 if self.phone else 1,
            "mobile": self.phone})
        if self.phone:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                        {"enabled": True, "maxTouchPoints": 5})
        if wait:
            self.wait_view(width, height)

    def messages(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] in ("WARNING", "SEVERE")]

    def opened(self, count=1):
        wait_until(lambda: len(self.driver.window_handles) > count, 10,
                   "%d tabs opened" % count)
        tabs = []
        for handle in self.driver.window_handles:
            if handle == self.page:
                continue
            self.driver.switch_to.window(handle)
            wait_until(lambda: self.driver.execute_script("return document.readyState")
                       == "complete", 10, "the new tab to load")
            tabs.append((self.driver.current_url,
                         self.driver.execute_script("return window.opener !== null")))
            self.driver.close()
        self.driver.switch_to.window(self.page)
        return tabs

    def close(self):
        self.browser.close()
