"""The page in WebKitGTK: a bare web view in a GTK window of the test's own
(webkit_view.py), headed on a private X server, with real X input from
xdotool.

The view runs in a program of its own, under the system's python3, which
has PyGObject and WebKitGTK's bindings (the Debian packages python3-gi,
gir1.2-gtk-3.0 and gir1.2-webkit2-4.1); the tests may run under another
python. It takes its commands as JSON lines on its standard input, answers
on its standard output, and writes the console's messages on its standard
error, where this engine reads them.
"""

import json
import os
import queue
import re
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from browser import Server, die_with_parent, wait_until
from engines import Display, Engine

PYTHON = os.environ.get("VELKARO_WEBKIT_PYTHON", "/usr/bin/python3")
HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "webkit_view.py")
# The start of a console message as WebKitGTK writes it on standard error:
# where it comes from, when it is known, "CONSOLE", the source (none for the
# page's own console calls), the level, then the text, which may go on over
# the lines that follow, as in
#   http://127.0.0.1:8080/index.html:5:105: CONSOLE RENDERING ERROR Viewport ...
#   CONSOLE SECURITY ERROR Unrecognized Content-Security-Policy directive ...
CONSOLE = re.compile(r"(\S+:\d+:\d+: )?CONSOLE( [A-Z][A-Z-]*)? (LOG|INFO|DEBUG|WARN|ERROR) ")
# The levels that messages() keeps, as Chromium's engine keeps WARNING and
# SEVERE.
KEPT = ("WARN", "ERROR")
# The lines of standard error that end a console message: GLib's own
# messages, from any of WebKit's processes, and Python's.
OTHER = re.compile(r"\(\S+:\d+\): |\*\* |Traceback ")
# xdotool's names of the modifier keys, whose releases the host does not
# count.
MODIFIERS = {"shift", "ctrl", "control", "alt", "super", "meta", "hyper"}
# How long the host may take to start, and to answer a command: a script's
# promise gets as long as Chromium's driver gives one.
START_TIME = 30
ANSWER_TIME = 30


def _counted(name):
    """Whether the host counts the release of the key that xdotool names."""
    return name.split("_")[0].lower() not in MODIFIERS


class WebKit(Engine):
    """WebKitGTK on a desktop. It has no touch screen: phone=True raises
    unittest.SkipTest, which skips the test that asks for one."""

    name = "WebKit"

    def __init__(self, folder, width=1024, height=768, phone=False, settings=None):
        if phone:
            raise unittest.SkipTest("WebKitGTK on a desktop cannot stand in for a phone")
        settings = settings or {}
        if "webassembly" in settings:
            raise unittest.SkipTest("WebKitGTK has no setting that switches WebAssembly off")
        if "text_zoom" in settings:
            raise unittest.SkipTest("the tests' WebKit view has no text-only zoom")
        self.minimum_font_size = settings.get("minimum_font_size", 0)
        self.server = self.display = self.host = None
        self.profile = tempfile.mkdtemp(prefix="velkaro-webkit-")
        self.number = 0
        self.answers = queue.Queue()
        # Every line of the host's standard error, and the console's messages
        # among them as (level, text); messages() hands out those from
        # self.seen on.
        self.log = []
        self.console = []
        self.continued = False
        self.seen = 0
        self.lock = threading.Lock()
        try:
            self.server = Server(folder)
            self.display = Display(max(1280, width), max(1024, height))
            self._start(width, height)
        except BaseException:
            self.close()
            raise

    def _start(self, width, height):
        # Keys reach the page through GTK's own input method, never through
        # one of the machine's; the display's scale is 1, so that CSS pixels
        # are the window's.
        env = self.display.env(os.path.join(self.profile, "home"), GDK_BACKEND="x11",
                               GDK_SCALE="1", GDK_DPI_SCALE="1",
                               GTK_IM_MODULE="gtk-im-context-simple")
        # The program's links lead to browser.LINK_HOST: the view sends every
        # request but those to the loopback through the test's own server,
        # which answers that name with a page of its own.
        started = time.monotonic()
        self.host = subprocess.Popen(
            [PYTHON, HOST, self.profile, "--width", str(width), "--height", str(height),
             "--proxy", "http://127.0.0.1:%d" % self.server.port,
             "--minimum-font-size", str(self.minimum_font_size)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
            start_new_session=True, preexec_fn=die_with_parent)
        threading.Thread(target=self._read_answers, daemon=True).start()
        threading.Thread(target=self._read_errors, daemon=True).start()
        self.window = self._answer(None, START_TIME, "to start")["window"]
        # How long the host took to show its window, in seconds.
        self.start_time = time.monotonic() - started

    def _read_answers(self):
        for line in self.host.stdout:
            try:
                self.answers.put(json.loads(line))
            except ValueError:
                self._add_error(line.decode("utf-8", "replace"))
        self.answers.put(None)

    def _read_errors(self):
        for line in self.host.stderr:
            self._add_error(line.decode("utf-8", "replace"))

    def _add_error(self, line):
        line = line.rstrip("\n")
        with self.lock:
            self.log.append(line)
            start = CONSOLE.match(line)
            if start:
                self.console.append([start.group(3), line])
                self.continued = True
            elif OTHER.match(line):
                self.continued = False
            elif self.console and self.continued:
                self.console[-1][1] += "\n" + line

    def errors(self):
        """The last lines that the host and WebKit's processes wrote on
        standard error: why the host ended, or did not answer."""
        with self.lock:
            return "\n".join(self.log[-40:])

    def _answer(self, number, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            try:
                answer = self.answers.get(timeout=max(0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError("the WebKit view did not answer %s within %d s:\n%s"
                                     % (what, timeout, self.errors())) from None
            if answer is None:
                self.answers.put(None)
                raise RuntimeError("the WebKit view ended (%s):\n%s"
                                   % (self.host.poll(), self.errors()))
            # An answer to a command given up on is dropped.
            if answer.get("n") == number:
                if "error" in answer:
                    raise RuntimeError("the WebKit view: %s" % answer["error"])
                return answer

    def command(self, verb, timeout=ANSWER_TIME, **fields):
        """Gives the host a command, and returns its answer."""
        self.number += 1
        fields.update(n=self.number, do=verb)
        try:
            self.host.stdin.write(json.dumps(fields).encode("utf-8") + b"\n")
            self.host.stdin.flush()
        except BrokenPipeError:
            raise RuntimeError("the WebKit view has ended:\n" + self.errors()) from None
        return self._answer(self.number, timeout, verb)

    def open(self, path="index.html", wait=True):
        self.command("load", url=self.address(path), wait=wait)

    def evaluate(self, expression, view=0):
        """As Engine.evaluate; view is one that the page has opened, from
        the host's "opened" command, or 0, the page's own."""
        answer = self.command("evaluate", script=expression, view=view)
        if "failed" in answer:
            raise AssertionError("the script failed in WebKit: " + answer["failed"])
        return answer["value"]

    def _input(self, kind, count, *command):
        """Runs the xdotool command with the view's window focused, and
        waits until count more releases of the kind ("keys", "buttons")
        have reached the page."""
        self.display.xdotool("windowfocus", "--sync", self.window)
        before = self.command("input")[kind]
        self.display.xdotool(*command)
        wait_until(lambda: self.command("input")[kind] >= before + count, 10,
                   "the page to have the input (xdotool %s)" % " ".join(map(str, command)))

    def key(self, *keys):
        count = sum(_counted(chord.split("+")[-1]) for chord in keys)
        self._input("keys", count, "key", *keys)

    def type(self, text):
        self._input("keys", len(text), "type", "--", text)

    def click(self, x, y):
        # The view stands at 0,0 of the screen: the page's coordinates are
        # the screen's.
        self._input("buttons", 1, "mousemove", "--sync", int(x), int(y), "click", "1")

    def tap(self, x, y):
        raise NotImplementedError("WebKitGTK on a desktop has no touch screen")

    def set_view(self, width, height):
        self.command("resize", width=width, height=height)
        self.wait_view(width, height)

    def messages(self):
        """Each message is the whole of what WebKitGTK wrote on standard
        error for it, its lines joined with newlines, as in
        'http://127.0.0.1:8080/index.html:5:106: CONSOLE RENDERING ERROR
        Viewport argument key "interactive-widget" not recognized and
        ignored.'; the levels WARN and ERROR are kept."""
        with self.lock:
            messages = [text.rstrip() for level, text in self.console[self.seen:]
                        if level in KEPT]
            self.seen = len(self.console)
        return messages

    def opened(self, count=1):
        wait_until(lambda: len(self.command("opened")["views"]) >= count, 10,
                   "%d views opened" % count)
        views = []
        for view in self.command("opened")["views"]:
            number = view["view"]
            view = wait_until(lambda: [other for other in self.command("opened")["views"]
                                       if other["view"] == number and other["loaded"]],
                              10, "the opened view to load")[0]
            opener = self.evaluate("Promise.resolve(String(window.opener !== null))", number)
            views.append((view["url"], opener == "true"))
            self.command("close", view=number)
        return views

    def end_browser(self):
        if self.host:
            self._end_host()

    def _end_host(self):
        """Ends the host, then WebKit's own processes, which end by
        themselves only a while after it."""
        try:
            if self.host.poll() is None:
                try:
                    self.command("quit", timeout=10)
                except (AssertionError, RuntimeError):
                    pass
                try:
                    self.host.stdin.close()
                except BrokenPipeError:
                    pass
                try:
                    self.host.wait(10)
                except subprocess.TimeoutExpired:
                    self.host.kill()
                    self.host.wait()
        finally:
            # The host leads a process group of its own, where WebKit's
            # processes stay.
            try:
                os.killpg(self.host.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
