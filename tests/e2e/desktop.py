"""A real X desktop for end-to-end tests: Xvfb, optionally openbox, and the
built program driven with xdotool, as a person at the keyboard would."""

import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from children import die_with_parent, guard  # noqa: E402

DEADLINE = 10.0  # seconds to wait for anything that should happen
PROGRAM = os.environ.get("VELKARO", os.path.join(os.path.dirname(__file__), "../../build/velkaro"))
MAIN_CAPTION = "Velkaro v1.0"
TITLE = "velkaro"  # the application title: the program file's name

# Where programs look for their settings and data, by the XDG base-directory
# rules: the user's own folders and the machine's lists of folders.
# Each points at an empty folder of the test's own, so that nothing installed
# on the machine or set up by its user (a browser registered for http, a
# desktop's settings) reaches the programs under test.
XDG_FOLDERS = ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS")
# What tells programs which desktop session they run in; xdg-open asks the
# session's own opener (gio, kde-open, ...) when one of these names a desktop.
DESKTOP_SESSION_VARIABLES = ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                             "LXQT_SESSION_CONFIG", "DESKTOP")


def wait_for(condition, what, deadline=DEADLINE):
    """Polls condition() until it returns something true, or fails the test."""
    end = time.monotonic() + deadline
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.01)


def isolated_xdg_folders(parent):
    """The four XDG variables, each naming an empty folder made under parent."""
    folders = {}
    for variable in XDG_FOLDERS:
        folder = os.path.join(parent, variable.lower())
        os.mkdir(folder)
        folders[variable] = folder
    return folders


def browser_recorder(desktop, env=None):
    """A browser that only writes down what it is asked to open, in a folder of
    its own under the desktop's home; returns the environment in which xdg-open
    runs it, and a function that lists what it was asked to open, in order.

    xdg-open asks the desktop session's opener when it knows the session, then
    the browser registered for the address's scheme in the XDG folders, and
    only then $BROWSER; so the environment names no session and empty XDG
    folders."""
    folder = tempfile.mkdtemp(prefix="browser-", dir=desktop.home)
    log = os.path.join(folder, "opened")
    recorder = os.path.join(folder, "browser")
    with open(recorder, "w") as script:
        script.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> %s\n" % shlex.quote(log))
    os.chmod(recorder, 0o700)
    env = dict(env or desktop.env, BROWSER=recorder, **isolated_xdg_folders(folder))
    for variable in DESKTOP_SESSION_VARIABLES:
        env.pop(variable, None)

    def opened():
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return f.read().splitlines()
    return env, opened


class Rect:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def __eq__(self, other):
        return (self.x, self.y, self.width, self.height) == (other.x, other.y, other.width, other.height)

    def __repr__(self):
        return f"{self.x},{self.y} {self.width}x{self.height}"


def guard_home(home):
    """Every process started on a test's desktop has the desktop's home, and
    so does each one that they start in turn: the D-Bus sessions, the
    accessibility bus and its registry, XWayland. Should the test's process
    be killed, they are killed with it."""
    return guard(environment="HOME=" + home)


class VirtualDesktop:
    """An X server of its own, with a window manager or without one."""

    def __init__(self, window_manager=True, size="1024x768"):
        self.home = tempfile.mkdtemp(prefix="velkaro-e2e-")
        self.guard = guard_home(self.home)
        read_end, write_end = os.pipe()
        # -noreset: by default the server resets whenever its last client
        # leaves, and turns away whoever connects meanwhile.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)
        os.close(write_end)
        with os.fdopen(read_end) as display_pipe:
            number = display_pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        # Every program started here gets a home, XDG folders and runtime
        # folder of the test's own, and no desktop session or D-Bus session of
        # the machine's: what it reads and writes stays inside the test.
        self.env = dict(os.environ, DISPLAY=":" + number, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8",
                        HOME=self.home, **isolated_xdg_folders(self.home))
        for variable in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER",
                         "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                         *DESKTOP_SESSION_VARIABLES):
            self.env.pop(variable, None)
        self.window_manager = None
        if window_manager:
            # openbox reads its key bindings and theme from the files its
            # package installs, in the machine's default XDG folders; the
            # user's own settings stay out, as HOME and XDG_CONFIG_HOME are
            # the test's.
            wm_env = dict(self.env, XDG_CONFIG_DIRS="/etc/xdg", XDG_DATA_DIRS="/usr/share")
            self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=wm_env,
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                                   preexec_fn=die_with_parent)
            try:
                wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root"),
                         "openbox to manage the screen")
            except AssertionError:
                self.close()
                raise

    def close(self):
        for process in (self.window_manager, self.xvfb):
            if process:
                process.terminate()
                process.wait()
        # Whatever the desktop's programs left running ends too.
        self.guard.terminate()
        self.guard.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True,
                              timeout=DEADLINE).stdout

    def xdotool(self, *arguments):
        return self.run("xdotool", *arguments)

    def find_window(self, name):
        """The id of the visible top-level window with exactly this name, or None."""
        ids = self.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(name) + "$").split()
        # Newer mutters draw X11 frames through a client of their own, whose
        # frame windows carry the name of the window they frame.
        ids = [i for i in ids
               if "_MUTTER_FRAME_FOR(WINDOW)" not in self.run("xprop", "-id", i, "_MUTTER_FRAME_FOR")]
        return ids[0] if ids else None

    def wait_for_window(self, name, deadline=DEADLINE):
        return wait_for(lambda: self.find_window(name), f"window '{name}'", deadline)

    def wait_for_no_window(self, name):
        wait_for(lambda: not self.find_window(name), f"window '{name}' to go")

    def client_rect(self, window):
        info = self.run("xwininfo", "-id", window)

        def field(label):
            return int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return Rect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                    field("Width"), field("Height"))

    def frame_extents(self, window):
        """left, right, top, bottom; zeros when no window manager framed it."""
        match = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                          self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS"))
        return tuple(int(n) for n in match.groups()) if match else (0, 0, 0, 0)

    def outer_rect(self, window):
        client = self.client_rect(window)
        left, right, top, bottom = self.frame_extents(window)
        return Rect(client.x - left, client.y - top, client.width + left + right,
                    client.height + top + bottom)

    def screen_size(self):
        match = re.search(r"dimensions:\s+(\d+)x(\d+)", self.run("xdpyinfo"))
        return int(match.group(1)), int(match.group(2))

    def key(self, *keys):
        self.xdotool("key", *keys)

    def click(self, window, x, y):
        """A left click at x, y in the window's client area."""
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

    def click_screen(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def screenshot(self, path):
        self.run("import", "-window", "root", path)


class MutterDesktop(VirtualDesktop):
    """GNOME's compositor, headless, as a Wayland session has it: a Wayland
    display and, through XWayland, an X display that mutter manages. The
    methods of VirtualDesktop work on the X display."""

    WAYLAND_DISPLAY = "velkaro-test"

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="velkaro-wayland-")
        self.guard = guard_home(self.home)
        self.xvfb = self.window_manager = None
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        base = dict(os.environ, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", HOME=self.home,
                    **isolated_xdg_folders(self.home))
        for variable in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY",
                         "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                         *DESKTOP_SESSION_VARIABLES):
            base.pop(variable, None)
        # mutter reads its settings' schemas from the machine's own folders,
        # and gets a D-Bus session of its own.
        compositor_env = dict(base, XDG_DATA_DIRS="/usr/share", XDG_CONFIG_DIRS="/etc/xdg")
        self.log = os.path.join(self.home, "mutter.log")
        with open(self.log, "w") as log:
            self.compositor = subprocess.Popen(
                ["dbus-run-session", "--", "mutter", "--wayland", "--headless",
                 "--virtual-monitor", "1024x768", "--wayland-display", self.WAYLAND_DISPLAY],
                env=compositor_env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                preexec_fn=die_with_parent)
        try:
            number = wait_for(lambda: re.search(r"public X11 display :(\d+)", self.read_log()),
                              "mutter's X display", deadline=30).group(1)
            wait_for(lambda: os.path.exists(os.path.join(runtime, self.WAYLAND_DISPLAY)),
                     "mutter's Wayland display")
            authority = wait_for(lambda: [name for name in os.listdir(runtime)
                                          if name.startswith(".mutter-Xwaylandauth.")],
                                 "XWayland's authority file")[0]
        except BaseException:
            self.close()
            raise
        self.wayland_env = dict(base, WAYLAND_DISPLAY=self.WAYLAND_DISPLAY)
        self.env = dict(self.wayland_env, DISPLAY=":" + number,
                        XAUTHORITY=os.path.join(runtime, authority))

    def read_log(self):
        with open(self.log, errors="replace") as log:
            return log.read()

    def close(self):
        # The compositor, its D-Bus session and XWayland: the process group
        # that the test started, by its id.
        try:
            os.killpg(self.compositor.pid, signal.SIGTERM)
            self.compositor.wait(timeout=DEADLINE)
        except ProcessLookupError:
            pass
        except subprocess.TimeoutExpired:
            os.killpg(self.compositor.pid, signal.SIGKILL)
            self.compositor.wait()
        # Whatever the desktop's programs left running ends too.
        self.guard.terminate()
        self.guard.wait()
        shutil.rmtree(self.home, ignore_errors=True)


class Program:
    """The built program, started on a desktop."""

    def __init__(self, desktop, env=None):
        self.desktop = desktop
        self.started = time.monotonic()
        self.process = subprocess.Popen([PROGRAM], env=env or desktop.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True,
                                        preexec_fn=die_with_parent)

    def wait_for_main_window(self):
        window = self.desktop.wait_for_window(MAIN_CAPTION)
        self.shown_after = time.monotonic() - self.started
        self.wait_for_focus(window)
        return window

    def wait_for_focus(self, window):
        """Keys go to the window with the focus, and a window takes clicks
        again once a message box has given the focus back: on a loaded
        machine, a click sent sooner was lost."""
        wait_for(lambda: self.desktop.xdotool("getwindowfocus").strip() == window,
                 "the window to have the focus")

    def wait_for_exit(self):
        try:
            self.process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")
        return self.process.returncode

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()


class DesktopTestCase(unittest.TestCase):
    """Each test gets a fresh desktop and starts the program on it."""
    window_manager = True

    def setUp(self):
        self.desktop = VirtualDesktop(window_manager=self.window_manager)
        self.addCleanup(self.desktop.close)

    def start_program(self, env=None):
        program = Program(self.desktop, env)
        self.addCleanup(program.stop)
        return program
