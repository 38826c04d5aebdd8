"""Firefox (Gecko) for the tests that every engine must pass: Debian's
firefox-esr, headed on a private X server, driven over WebDriver BiDi by the
small client below, with real X input from xdotool for keys and clicks.

Firefox runs headed because a headless Firefox never has the system's focus,
and a button with the focus then does not answer Enter or Space. There is no
geckodriver on Debian (npm's downloads a binary of its own), so the tests
speak to the WebDriver BiDi server that Firefox itself starts with
--remote-debugging-port.

BiDi's log.entryAdded carries the page's console calls and its errors, but
none of the browser's own warnings: a Content-Security-Policy directive that
Firefox does not know, a preload left unused. Nor does Firefox write them to
its output, whatever its preferences (devtools.console.stdout.content writes
the console calls only). The console service of each content process has
them all, so a process script of the engine's own listens there and hands
them to the parent process, where messages() takes them: that needs the
privileged access that -remote-allow-system-access grants the BiDi client.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading

try:
    import websocket
except ImportError:
    websocket = None

from browser import NGINX, Server, die_with_parent, wait_until
from engines import Display, Engine

FIREFOX = os.environ.get("VELKARO_FIREFOX", "/usr/bin/firefox-esr")

# A profile for a person's browser that never reaches out to the network on
# its own: no first-run or what's-new page, no question about the default
# browser, no update, no telemetry, no study, no list or setting fetched in
# the background. Firefox applies a similar set of its own for automation
# ("recommended preferences"), but it also turns off the pop-up blocker and
# makes every window look focused, which the tests must not have: those are
# left out, and everything the profile has is written here.
PREFERENCES = {
    "remote.prefs.recommended": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.page": 0,
    "browser.startup.homepage": "about:blank",
    "browser.startup.homepage_override.mstone": "ignore",
    "startup.homepage_welcome_url": "about:blank",
    "startup.homepage_welcome_url.additional": "",
    "browser.aboutwelcome.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.uitour.enabled": False,
    "termsofuse.bypassNotification": True,
    "datareporting.policy.firstRunURL": "",
    "browser.tabs.warnOnClose": False,
    "browser.warnOnQuit": False,
    "browser.sessionstore.resume_from_crash": False,
    "toolkit.startup.max_resumed_crashes": -1,
    # The page is in Chinese: no offer to translate it.
    "browser.translations.enable": False,
    "app.update.disabledForTesting": True,
    "app.update.auto": False,
    "extensions.update.enabled": False,
    "extensions.systemAddon.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False,
    "browser.search.update": False,
    "media.gmp-manager.updateEnabled": False,
    "media.gmp-gmpopenh264.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.usage.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.unified": False,
    "toolkit.telemetry.archive.enabled": False,
    "toolkit.telemetry.server": "",
    "app.normandy.enabled": False,
    "app.shield.optoutstudies.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    # Remote settings come from an empty data: address, not the network.
    "services.settings.server": "data:,#remote-settings-dummy/v1",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.trr.mode": 5,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "network.http.speculative-parallel-limit": 0,
    "browser.urlbar.speculativeConnect.enabled": False,
    "browser.places.speculativeConnect.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.region.network.url": "",
    "browser.region.update.enabled": False,
    "geo.provider.network.url": "",
    "dom.push.connection.enabled": False,
    "browser.topsites.contile.enabled": False,
    "browser.discovery.enabled": False,
    "identity.fxaccounts.enabled": False,
    "extensions.pocket.enabled": False,
    "browser.ml.enable": False,
    "signon.rememberSignons": False,
    "dom.ipc.reportProcessHangs": False,
    # A person's browser blocks the pop-ups that no click or key opened.
    "dom.disable_open_during_load": True,
    # Firefox ignores a click that comes within 0.1 s of a tab being shown,
    # against a page that swaps what is under the pointer; the tests click
    # as soon as the page is ready.
    "dom.input_events.security.minNumTicks": 0,
    "dom.input_events.security.minTimeElapsedInMS": 0,
}

# The preferences of a phone's touch screen: a coarse pointer, and touch
# events. 1 is a coarse pointer with no hover.
PHONE_PREFERENCES = {
    "ui.primaryPointerCapabilities": 1,
    "ui.allPointerCapabilities": 1,
    "dom.w3c_touch_events.enabled": 1,
}

# Runs once in each content process, from the moment it is loaded or the
# process starts: sends the parent process every message of the process's
# console service, those logged before as well, with the tab its window
# belongs to. Messages of no window (a
# worker's, the browser's own) have no tab, and are left out later.
CONSOLE_PROCESS_SCRIPT = """
function send(message) {
  if (!(message instanceof Ci.nsIScriptError)) return;
  const window = WindowGlobalChild.getByInnerWindowId(message.innerWindowID);
  Services.cpmm.sendAsyncMessage("velkaro:console", {
    tab: window ? window.browsingContext.browserId : 0,
    flags: message.flags,
    time: message.timeStamp,
    text: message.errorMessage,
    source: message.sourceName,
    line: message.lineNumber,
    column: message.columnNumber,
  });
}
for (const message of Services.console.getMessageArray() || []) send(message);
Services.console.registerListener({ observe: send });
"""

# Runs in the parent process: loads the script above in every content
# process, those to come too, and keeps what they send.
CONSOLE_LISTENER = """
window.velkaroConsole = [];
Services.ppmm.addMessageListener("velkaro:console",
                                 (message) => velkaroConsole.push(message.data));
Services.ppmm.loadProcessScript("data:,(function () {" + encodeURIComponent(%s) + "})()",
                                true);
gBrowser.selectedBrowser.browserId
""" % json.dumps(CONSOLE_PROCESS_SCRIPT)

# The messages of the tab since the last call, warnings and errors (whose
# flags are 0), not information; those of other tabs are not asked for.
TAKE_MESSAGES = """
(function (tab) {
  const taken = velkaroConsole.filter(
    (m) => m.tab == tab && !(m.flags & Ci.nsIScriptError.infoFlag));
  velkaroConsole = [];
  return JSON.stringify(taken);
})(%d)
"""

# Input reaches the page through the X server and Firefox's parent process,
# commands through the WebSocket: before a command runs after a key or a
# click, the page must have had the whole of it. A listener in a sandbox of
# the engine's own (the page sees neither it nor its variables) counts the
# releases, of a key that is not a modifier or of a mouse button; once the
# page has had the last release, the release's default action (a button's
# click) has happened as well.
INPUT_SANDBOX = "velkaro-input"
WATCH_INPUT = """
if (!globalThis.released) {
  const modifiers = ["Shift", "Control", "Alt", "Meta", "AltGraph"];
  globalThis.released = { keyup: 0, mouseup: 0 };
  globalThis.woken = () => {};
  for (const type of ["keyup", "mouseup"]) {
    addEventListener(type, (event) => {
      if (type == "keyup" && modifiers.includes(event.key)) return;
      released[type]++;
      woken();
    }, true);
  }
}
released.keyup = released.mouseup = 0;
JSON.stringify([document.hasFocus(), mozInnerScreenX, mozInnerScreenY, devicePixelRatio])
"""
# xdotool's names of the modifier keys, whose releases are not counted.
MODIFIER = re.compile(r"(?i)(shift|ctrl|control|alt|super|meta|hyper)(_[lr])?$")
# A sandbox without the counts is that of a new document: the one that had
# the input has gone, after it.
WAIT_INPUT = """
new Promise((resolve) => {
  if (!globalThis.released) return resolve(true);
  globalThis.woken = () => { if (released.%s >= %d) resolve(true); };
  woken();
  setTimeout(() => resolve(false), 10000);
}).then(String)
"""


class BiDi:
    """One WebDriver BiDi session's WebSocket. A thread of its own reads
    everything Firefox sends: the answer to a command wakes the command up,
    and the events are kept until taken."""

    def __init__(self, address):
        # Firefox refuses a connection that names an origin it was not told
        # to allow; a client that is no web page has none to name.
        self.socket = websocket.create_connection(address, timeout=10, suppress_origin=True)
        self.socket.settimeout(None)
        self.changed = threading.Condition()
        self.answers = {}
        self.events = []
        self.ended = None
        self.last_id = 0
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        try:
            while True:
                text = self.socket.recv()
                if not text:
                    raise EOFError("Firefox closed the connection")
                message = json.loads(text)
                with self.changed:
                    if message.get("type") == "event":
                        self.events.append(message)
                    else:
                        self.answers[message.get("id")] = message
                    self.changed.notify_all()
        except (websocket.WebSocketException, OSError, EOFError, ValueError) as error:
            with self.changed:
                self.ended = str(error) or type(error).__name__
                self.changed.notify_all()

    def command(self, method, params=None, timeout=30):
        """The result of the command; its error raised as a RuntimeError."""
        with self.changed:
            self.last_id += 1
            number = self.last_id
        try:
            self.socket.send(json.dumps({"id": number, "method": method,
                                         "params": params or {}}))
        except (websocket.WebSocketException, OSError) as error:
            raise RuntimeError("%s could not be sent to Firefox: %s" % (method, error))
        with self.changed:
            if not self.changed.wait_for(lambda: number in self.answers or self.ended, timeout):
                raise AssertionError("Firefox did not answer %s within %d s" % (method, timeout))
            answer = self.answers.pop(number, None)
        if answer is None:
            raise RuntimeError("the connection to Firefox ended before it answered %s: %s"
                               % (method, self.ended))
        if answer.get("type") == "error":
            raise RuntimeError("%s: %s: %s" % (method, answer.get("error"), answer.get("message")))
        return answer["result"]

    def take(self, method):
        """The parameters of each event of the method that came since the
        last call, oldest first."""
        with self.changed:
            taken = [event["params"] for event in self.events if event["method"] == method]
            self.events = [event for event in self.events if event["method"] != method]
        return taken

    def close(self):
        self.socket.close()
        self.reader.join(10)


def _located(address, line, column, text):
    """A message as Chromium's console writes it: where it comes from (the
    line where there is one), then the message."""
    if not address:
        return text
    if line > 0:
        return "%s %d:%d %s" % (address, line, column, text)
    return "%s %s" % (address, text)


class Firefox(Engine):
    name = "Firefox"

    @classmethod
    def missing(cls):
        """What the engine needs and the machine lacks, or None."""
        needs = [(FIREFOX, "firefox-esr"), (NGINX, "nginx"), ("Xvfb", "xvfb"),
                 ("xdotool", "xdotool")]
        lacks = [package for program, package in needs if not shutil.which(program)]
        if websocket is None:
            lacks.append("python3-websocket")
        return ", ".join(lacks) or None

    def __init__(self, folder, width=1024, height=768, phone=False, settings=None):
        self.settings = settings or {}
        self.server = self.display = self.process = self.bidi = None
        self.output = []
        self.output_lock = threading.Lock()
        self.profile = tempfile.mkdtemp(prefix="velkaro-firefox-")
        try:
            self.server = Server(folder)
            # Firefox's window fills the screen, with room for the view the
            # test asks for, either way round, below the toolbars.
            self.screen = max(1280, width + 200, height + 200)
            self.display = Display(self.screen, self.screen)
            self._start(phone)
            self.set_view(width, height, wait=False)
            self._take_focus(width, height)
        except BaseException:
            self.close()
            raise

    def _start(self, phone):
        profile = os.path.join(self.profile, "profile")
        os.makedirs(profile)
        preferences = dict(PREFERENCES, **(PHONE_PREFERENCES if phone else {}))
        if "minimum_font_size" in self.settings:
            for group in ("zh-CN", "x-western"):
                preferences["font.minimum-size." + group] = self.settings["minimum_font_size"]
        if self.settings.get("webassembly") is False:
            preferences["javascript.options.wasm"] = False
        # The desktop's larger text (the system's text scale), which Firefox
        # applies to text only when told so, not as a zoom of the page.
        if "text_zoom" in self.settings:
            preferences["ui.textScaleFactor"] = round(100 * self.settings["text_zoom"])
            preferences["browser.display.os-zoom-behavior"] = 2
        # The program's links lead to http://www.vk.example/, which the
        # test's own server answers: Firefox asks it for every http address
        # as its proxy, except for 127.0.0.1 itself, which it never proxies.
        preferences.update({"network.proxy.type": 1, "network.proxy.http": "127.0.0.1",
                            "network.proxy.http_port": self.server.port})
        with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as file:
            for name, value in preferences.items():
                file.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        # On the private X server, whatever the user's own session asks of
        # Firefox (Wayland, headless), and with no crash reporter.
        env = self.display.env(self.profile, GDK_BACKEND="x11", MOZ_CRASHREPORTER_DISABLE="1")
        env.pop("MOZ_HEADLESS", None)
        env.pop("MOZ_ENABLE_WAYLAND", None)
        # With port 0, Firefox listens on a port that is free, with no race
        # against another program for it, and writes which on its output.
        self.process = subprocess.Popen(
            [FIREFOX, "-profile", profile, "-no-remote", "-new-instance",
             "--remote-debugging-port=0", "-remote-allow-system-access", "about:blank"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True,
            preexec_fn=die_with_parent)
        threading.Thread(target=self._read_output, daemon=True).start()
        address = wait_until(self._listening, 60, "Firefox's WebDriver BiDi server")
        self.bidi = BiDi(address + "/session")
        self.bidi.command("session.new", {"capabilities": {}})
        self.bidi.command("session.subscribe", {"events": [
            "log.entryAdded", "browsingContext.contextCreated", "browsingContext.load"]})
        self.page = wait_until(lambda: self._tabs("content"), 30, "Firefox's first tab")[0]
        self.chrome = self._tabs("chrome")[0]
        self.browser_id = self._evaluate_in(self.chrome, CONSOLE_LISTENER)
        window = self.bidi.command("browser.getClientWindows")["clientWindows"][0]
        self.bidi.command("browser.setClientWindowState", {
            "clientWindow": window["clientWindow"], "state": "normal",
            "x": 0, "y": 0, "width": self.screen, "height": self.screen})

    def _read_output(self):
        for line in self.process.stdout:
            with self.output_lock:
                self.output.append(line.rstrip("\n"))

    def _listening(self):
        with self.output_lock:
            for line in self.output:
                match = re.match(r"WebDriver BiDi listening on (ws://\S+)", line)
                if match:
                    return match.group(1)
            if self._has_ended():
                raise RuntimeError("Firefox ended as it started:\n" + "\n".join(self.output))
        return None

    def _has_ended(self):
        """Whether Firefox has ended, leaving it unreaped."""
        return os.waitid(os.P_PID, self.process.pid,
                         os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None

    def _tabs(self, scope):
        """The top-level contexts: the tabs' ("content") or the windows'
        themselves ("chrome")."""
        tree = self.bidi.command("browsingContext.getTree", {"maxDepth": 0, "moz:scope": scope})
        return [context["context"] for context in tree["contexts"]]

    def _take_focus(self, width, height):
        """Gives Firefox the focus with a click, as a person's first click on
        a window does: on the empty tab's corner, before any page is there to
        see it, so that the pointer then rests where the page shows its
        background. The display has no window manager, and its focus follows
        the pointer, which never leaves Firefox's window: the window covers
        the screen."""
        self.click(width - 2, height - 2)
        wait_until(lambda: self._evaluate_in(self.page, "document.hasFocus()"), 10,
                   "Firefox to have the focus")

    def open(self, path="index.html", wait=True):
        self.bidi.command("browsingContext.navigate", {
            "context": self.page, "url": self.address(path),
            "wait": "interactive" if wait else "none"})

    def _evaluate_in(self, context, expression, sandbox=None):
        target = {"context": context}
        if sandbox:
            target["sandbox"] = sandbox
        result = self.bidi.command("script.evaluate", {
            "expression": expression, "target": target, "awaitPromise": True})
        if result["type"] == "exception":
            raise RuntimeError("the script failed: " + result["exceptionDetails"]["text"])
        return result["result"].get("value")

    def evaluate(self, expression):
        return self._evaluate_in(self.page, expression)

    def _watch_input(self):
        """Starts counting the page's releases; the page's focus, and where
        its view is on the screen."""
        has_focus, left, top, ratio = json.loads(
            self._evaluate_in(self.page, WATCH_INPUT, INPUT_SANDBOX))
        # xdotool's pixels are the screen's: CSS pixels only at a ratio of 1.
        if ratio != 1:
            raise AssertionError("the page's device pixel ratio is %s, not 1" % ratio)
        return has_focus, left, top

    def _wait_input(self, kind, count, what):
        if self._evaluate_in(self.page, WAIT_INPUT % (kind, count), INPUT_SANDBOX) != "true":
            raise AssertionError("the page did not get %s within 10 s" % what)

    def key(self, *keys):
        # A chord ends in the key it presses; a modifier alone counts no
        # release.
        count = sum(1 for chord in keys if not MODIFIER.match(chord.split("+")[-1]))
        self._keyboard(["key", "--delay", 0, *keys], count, "the keys " + " ".join(keys))

    def type(self, text):
        self._keyboard(["type", "--delay", 0, text], len(text), "the text %r" % text)

    def _keyboard(self, command, count, what):
        has_focus, _, _ = self._watch_input()
        if not has_focus:
            raise AssertionError("the page has not the focus: %s would not reach it" % what)
        self.display.xdotool(*command)
        self._wait_input("keyup", count, what)

    def click(self, x, y):
        self._click_at(x, y)
        self._wait_input("mouseup", 1, "the click at %s, %s" % (x, y))

    def _click_at(self, x, y):
        _, left, top = self._watch_input()
        self.display.xdotool("mousemove", "--sync", round(left + x), round(top + y),
                             "click", 1)

    def tap(self, x, y):
        self.bidi.command("input.performActions", {"context": self.page, "actions": [{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}]})

    def set_view(self, width, height, wait=True):
        self.bidi.command("browsingContext.setViewport", {
            "context": self.page, "viewport": {"width": width, "height": height}})
        # A view larger than the window would be cut off, and clicks there
        # lost.
        left, top = json.loads(self._evaluate_in(
            self.page, "JSON.stringify([mozInnerScreenX, mozInnerScreenY])"))
        if left + width > self.screen or top + height > self.screen:
            raise AssertionError("a %dx%d view does not fit on Firefox's %dx%d screen"
                                 % (width, height, self.screen, self.screen))
        if wait:
            self.wait_view(width, height)

    def messages(self):
        entries = []
        for entry in self.bidi.take("log.entryAdded"):
            # The errors are the console service's too, below.
            if (entry["type"] == "console" and entry["level"] in ("warn", "error")
                    and entry["source"].get("context") == self.page):
                frames = (entry.get("stackTrace") or {}).get("callFrames") or [{}]
                entries.append((entry["timestamp"], _located(
                    frames[0].get("url"), frames[0].get("lineNumber", -1) + 1,
                    frames[0].get("columnNumber", -1) + 1, entry["text"])))
        for message in json.loads(self._evaluate_in(self.chrome, TAKE_MESSAGES % self.browser_id)):
            entries.append((message["time"], _located(
                message["source"], message["line"], message["column"], message["text"])))
        return [text for _, text in sorted(entries, key=lambda entry: entry[0])]

    def opened(self, count=1):
        created = []

        def enough():
            created.extend(context["context"]
                           for context in self.bidi.take("browsingContext.contextCreated")
                           if context["parent"] is None and context["context"] != self.page)
            return len(created) >= count

        wait_until(enough, 10, "%d tabs opened" % count)
        loaded = {}

        def has_loaded(context):
            for event in self.bidi.take("browsingContext.load"):
                if event["url"] != "about:blank":
                    loaded[event["context"]] = event["url"]
            return context in loaded

        tabs = []
        for context in created:
            wait_until(lambda: has_loaded(context), 10, "the new tab to load")
            tabs.append((loaded[context],
                         self._evaluate_in(context, "window.opener !== null")))
            self.bidi.command("browsingContext.close", {"context": context})
        return tabs

    def end_browser(self):
        if self.process:
            self._end_process()

    def _end_process(self):
        """Ends Firefox: asked to close over BiDi, it ends the session and
        quits; then whatever is left of its process group (a content process)
        is ended too. Firefox stays unreaped until then, so that the group's
        number is no one else's."""
        asked = False
        if self.bidi:
            try:
                self.bidi.command("browser.close", timeout=20)
                asked = True
            except (AssertionError, RuntimeError):
                pass
            self.bidi.close()
        if asked:
            try:
                wait_until(self._has_ended, 20, "Firefox to quit")
            except AssertionError:
                pass
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
