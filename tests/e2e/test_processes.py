"""Every process an end-to-end test starts ends with it, however the test
ends: here a test's process killed outright (SIGKILL, as CTest's timeout or
a person does) while an X desktop with its window manager, an accessibility
session, GNOME's compositor and the program run.

The test's process is marked through its environment, which every process
it starts inherits, down to those that D-Bus starts on demand; the case
waits until no process with the mark is left."""

import os
import signal
import subprocess
import sys
import unittest
import uuid

from desktop import wait_for
from children import processes_with_environment

# Started as a test would start them; says "ready" once they all run.
CHILD = """
import os, sys
from desktop import MAIN_CAPTION, MutterDesktop, Program, VirtualDesktop
from test_accessibility import AccessibilitySession
desktop = VirtualDesktop()
session = AccessibilitySession(desktop)
compositor = MutterDesktop()
program = Program(desktop, dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
desktop.wait_for_window(MAIN_CAPTION)
print("ready", flush=True)
sys.stdin.read()
"""


class KilledTestTest(unittest.TestCase):
    def test_a_killed_test_leaves_no_process_of_its_own(self):
        token = uuid.uuid4().hex
        mark = "VELKARO_TEST_MARK=" + token
        child = subprocess.Popen([sys.executable, "-c", CHILD], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True,
                                 cwd=os.path.dirname(os.path.abspath(__file__)),
                                 env=dict(os.environ, VELKARO_TEST_MARK=token))
        try:
            self.assertEqual("ready", child.stdout.readline().strip())
            started = {pid: command(pid) for pid in processes_with_environment(mark)}
            # Beside the test's own: what the desktops and the session need.
            for needed in ("Xvfb", "openbox", "dbus-daemon", "at-spi-bus-laun", "mutter",
                           "Xwayland", "velkaro"):
                self.assertIn(needed, started.values())
        finally:
            os.kill(child.pid, signal.SIGKILL)
            child.wait()
            child.stdin.close()
            child.stdout.close()
        try:
            wait_for(lambda: not processes_with_environment(mark), "", deadline=30)
        except AssertionError:
            self.fail("processes outlived the test: %r" % {
                pid: command(pid) for pid in processes_with_environment(mark)})


def command(pid):
    """The process's name, as the kernel has it (15 characters at most)."""
    try:
        with open("/proc/%d/comm" % pid) as comm:
            return comm.read().strip()
    except OSError:
        return None


if __name__ == "__main__":
    unittest.main()
