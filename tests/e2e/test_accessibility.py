"""The built program as a screen reader meets it: its widgets served over
AT-SPI, walked and operated with Debian's pyatspi, on a D-Bus session and an
accessibility bus of the test's own."""

import os
import subprocess
import unittest
import warnings

from desktop import (DEADLINE, MAIN_CAPTION, TITLE, MutterDesktop, Program, VirtualDesktop,
                     browser_recorder, die_with_parent, wait_for)

ADDRESS = "http://www.vk.example/GPS/"
AREA_BUTTON = "计算面积"
CLOSE_BUTTON = "关闭程序"
AREA_RESULT = "计算结果: 1125.0 平方米"
AREA_REJECTED = "请输入正确的能构成闭合形状的gps数据"

desktop = None
session = None
pyatspi = None


def dbus_call(env, destination, path, method, *arguments):
    """Calls a D-Bus method on the session bus; its reply as printed, or None on failure."""
    result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=" + destination,
                             path, method, *arguments], env=env, capture_output=True, text=True,
                            timeout=DEADLINE)
    return result.stdout if result.returncode == 0 else None


class AccessibilitySession:
    """A D-Bus session with the accessibility bus on it, as a desktop session
    starts them, and the registry that screen readers ask for applications."""

    def __init__(self, desktop):
        self.processes = []
        try:
            self.begin(desktop)
        except BaseException:
            self.close()
            raise

    def begin(self, desktop):
        self.session_bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                       "--address=unix:dir=" + desktop.home], desktop.env)
        address = self.session_bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("the D-Bus session did not start")
        self.env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=address)
        # --launch-immediately starts the accessibility bus whatever the
        # desktop settings say; the registry is started on it on demand. The
        # launcher reads GSettings and stops at once when it finds no schemas:
        # they come from the machine's packages (the test's XDG_DATA_DIRS is
        # empty), the settings from memory, not from the machine's dconf.
        launcher_env = dict(self.env, GSETTINGS_SCHEMA_DIR="/usr/share/glib-2.0/schemas",
                            GSETTINGS_BACKEND="memory")
        launcher_log = os.path.join(desktop.home, "at-spi-bus-launcher.log")
        with open(launcher_log, "w") as log:
            launcher = self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                  launcher_env, stderr=log)

        # Asked too early, the session bus would start a launcher of its own.
        def launched():
            if launcher.poll() is not None:
                with open(launcher_log) as log:
                    raise RuntimeError("the accessibility bus launcher ended with status %d:\n%s"
                                       % (launcher.returncode, log.read()))
            return "true" in (dbus_call(self.env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus.NameHasOwner",
                                        "string:org.a11y.Bus") or "")
        wait_for(launched, "the accessibility bus launcher")
        reply = dbus_call(self.env, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
        self.bus_address = reply.split('"')[1]

    def start(self, command, env, stderr=subprocess.DEVNULL):
        process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=stderr,
                                   text=True, preexec_fn=die_with_parent)
        self.processes.append(process)
        return process

    def close(self):
        # The launcher ends the accessibility bus, and the registry with it.
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            process.stdout.close()


def setUpModule():
    global desktop, session, pyatspi
    desktop = VirtualDesktop()
    unittest.addModuleCleanup(desktop.close)
    session = AccessibilitySession(desktop)
    unittest.addModuleCleanup(session.close)
    # pyatspi finds the accessibility bus when it is first used; it must find
    # this one, not that of a desktop the tests happen to run on.
    os.environ.update(DISPLAY=desktop.env["DISPLAY"], AT_SPI_BUS_ADDRESS=session.bus_address,
                      DBUS_SESSION_BUS_ADDRESS=session.env["DBUS_SESSION_BUS_ADDRESS"])
    # pyatspi goes through calls that newer GObject bindings mark as old;
    # that is pyatspi's business, not a finding of these tests.
    warnings.filterwarnings("ignore", category=ImportWarning)
    warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
    import pyatspi as module
    pyatspi = module
    # A call into a program that does not answer fails after this long
    # instead of blocking the test.
    pyatspi.Atspi.set_timeout(int(DEADLINE * 1000), int(DEADLINE * 1000))


def controls():
    """Every control of the window, as (role, name). Roles are compared as
    AT-SPI's numbers, not by the names that AT-SPI prints for them: those
    change between releases ("push button" became "button")."""
    return {
        (pyatspi.ROLE_LABEL, "经度"), (pyatspi.ROLE_LABEL, "纬度"),
        (pyatspi.ROLE_TEXT, "经度 纬度"), (pyatspi.ROLE_LABEL, "仅支持计算平面"),
        (pyatspi.ROLE_PUSH_BUTTON, AREA_BUTTON), (pyatspi.ROLE_PUSH_BUTTON, CLOSE_BUTTON),
        (pyatspi.ROLE_LABEL, "作者主页:"), (pyatspi.ROLE_LINK, "www.vk.example/GPS"),
        (pyatspi.ROLE_LINK, "软件升级"), (pyatspi.ROLE_LABEL, "作者电话 :       12345678901"),
    }


def descendants(accessible):
    for child in accessible:
        if child is not None:
            yield child
            yield from descendants(child)


def find(accessible, role, name=None):
    """The first descendant with this role, one of pyatspi's ROLE_ constants,
    (and name), or None. One that has gone since its parent listed it, as
    those of a box that is closing go, is not found."""
    from gi.repository import GLib  # what pyatspi raises for such a one

    for candidate in descendants(accessible):
        try:
            if candidate.getRole() == role and (name is None or candidate.name == name):
                return candidate
        except GLib.Error:
            continue
    return None


def has_state(accessible, state):
    return accessible.getState().contains(state)


def action(accessible, name):
    """Runs the named action of the accessible."""
    actions = accessible.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if name not in names:
        raise AssertionError("%r offers no %s action, only %s" % (accessible.name, name, names))
    actions.doAction(names.index(name))


class AtSpiTestCase(unittest.TestCase):
    """Starts the program on the module's desktop and finds it as a screen
    reader does."""

    def setUp(self):
        self.env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

    def start_program(self, env=None):
        self.program = Program(desktop, env or self.env)
        self.addCleanup(self.program.stop)
        self.program.wait_for_main_window()
        return self.application()

    def application(self):
        """The running program's accessible application, found as a screen reader finds it."""
        registry = pyatspi.Registry.getDesktop(0)

        def ours():
            registry.clear_cache()
            for application in registry:
                if (application is not None and application.name == TITLE
                        and application.get_process_id() == self.program.process.pid):
                    return application
        application = wait_for(ours, "the program on the accessibility bus")
        # Properties change while the test watches; ask the program every time.
        application.set_cache_mask(pyatspi.Atspi.Cache.NONE)
        return application

    def main_window(self, application):
        return wait_for(lambda: find(application, pyatspi.ROLE_FRAME, MAIN_CAPTION),
                        "the main window")



class ThroughAtSpi(AtSpiTestCase):
    def test_window_and_every_control_have_their_roles_and_names(self):
        application = self.start_program()
        window = self.main_window(application)
        found = {(c.getRole(), c.name) for c in descendants(window) if c.name}
        self.assertEqual(found, controls())
        text_box = find(window, pyatspi.ROLE_TEXT)
        self.assertTrue(has_state(text_box, pyatspi.STATE_EDITABLE))
        self.assertTrue(has_state(text_box, pyatspi.STATE_FOCUSABLE))
        for link in (c for c in descendants(window) if c.getRole() == pyatspi.ROLE_LINK):
            with self.subTest(link=link.name):
                self.assertFalse(has_state(link, pyatspi.STATE_FOCUSABLE), "no stop for Tab")
                self.assertEqual(link.queryAction().getName(0), "Press", "the default action")

    def test_area_button_answers_in_an_alert_that_the_screen_reader_can_read(self):
        def untouched(text_box):
            pass

        def line_added(text_box):
            editable = text_box.queryEditableText()
            line = "\n11429.3266，3703.6402"
            editable.insertText(editable.characterCount, line, len(line))

        application = self.start_program()
        window = self.main_window(application)
        for edit, expected in ((untouched, AREA_RESULT), (line_added, AREA_REJECTED)):
            with self.subTest(edit=edit.__name__):
                edit(find(window, pyatspi.ROLE_TEXT))
                action(find(window, pyatspi.ROLE_PUSH_BUTTON, AREA_BUTTON), "Press")
                alert = wait_for(lambda: find(application, pyatspi.ROLE_ALERT, TITLE),
                                 "the message box")
                messages = [c.name for c in descendants(alert)
                            if c.getRole() == pyatspi.ROLE_LABEL and c.name]
                self.assertEqual(messages, [expected])
                action(find(alert, pyatspi.ROLE_PUSH_BUTTON), "Press")
                wait_for(lambda: not find(application, pyatspi.ROLE_ALERT), "the message box to go")
        self.assertTrue(self.program.running())

    def test_a_links_default_action_opens_the_home_page(self):
        env, opened = browser_recorder(desktop, self.env)
        application = self.start_program(env)
        links = [c for c in descendants(self.main_window(application))
                 if c.getRole() == pyatspi.ROLE_LINK]
        self.assertEqual(len(links), 2)
        for count, link in enumerate(links, start=1):
            link.queryAction().doAction(0)
            wait_for(lambda: len(opened()) == count, "the browser to be asked by " + link.name)
        self.assertEqual(opened(), [ADDRESS, ADDRESS])
        self.assertTrue(self.program.running())

    def test_close_button_pressed_through_its_action_ends_the_program(self):
        application = self.start_program()
        window = self.main_window(application)
        action(find(window, pyatspi.ROLE_PUSH_BUTTON, CLOSE_BUTTON), "Press")
        self.assertEqual(self.program.wait_for_exit(), 0)


class OnWaylandOnly(ThroughAtSpi):
    """Every case above again, where a Wayland display is all there is
    (GNOME's compositor, and no X display for the program): driven as a
    screen reader would, since no client can click another's windows there."""

    @classmethod
    def setUpClass(cls):
        cls.compositor = MutterDesktop()

    @classmethod
    def tearDownClass(cls):
        cls.compositor.close()

    def setUp(self):
        super().setUp()
        self.env = dict(self.compositor.wayland_env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                        DBUS_SESSION_BUS_ADDRESS=session.env["DBUS_SESSION_BUS_ADDRESS"])

    def start_program(self, env=None):
        self.program = Program(self.compositor, env or self.env)
        self.addCleanup(self.program.stop)
        return self.application()

    def test_the_window_keeps_its_outer_size_and_the_program_prints_nothing(self):
        application = self.start_program()
        window = self.main_window(application)
        # Qt draws the frame itself here; what AT-SPI reports is the client
        # area inside it, so the outer size 345x322 leaves a little less.
        extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertTrue(345 - 16 <= extents.width < 345, extents.width)
        self.assertTrue(322 - 60 <= extents.height < 322, extents.height)
        action(find(window, pyatspi.ROLE_PUSH_BUTTON, CLOSE_BUTTON), "Press")
        self.assertEqual(self.program.wait_for_exit(), 0)
        self.assertEqual(self.program.process.stderr.read(), "")


if __name__ == "__main__":
    unittest.main()
