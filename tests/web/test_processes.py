"""Every process a test starts ends with it, however the test ends: here a
test's process killed outright (SIGKILL, as CTest's timeout or a person
does), with each engine's web server, X server, driver and browser running.

Each case starts an engine in a process of its own, marked through its
environment, which every process it starts inherits; kills that process;
and waits until no process with the mark is left."""

import importlib
import os
import signal
import subprocess
import sys
import unittest
import uuid

from browser import wait_until
from children import processes_with_environment
from test_page import PAGE

# Started as the test would start it; says "ready" once the engine runs.
CHILD = """
import importlib, sys
engine = getattr(importlib.import_module(sys.argv[1]), sys.argv[2])(sys.argv[3])
print("ready", flush=True)
sys.stdin.read()
"""


def marked(mark):
    """The processes whose environment has the mark."""
    return processes_with_environment("VELKARO_TEST_MARK=" + mark)


class KilledTestTest(unittest.TestCase):
    ENGINES = [("engines", "Chromium"), ("firefox", "Firefox"), ("webkit", "WebKit")]

    def setUp(self):
        if not PAGE:
            self.skipTest("VELKARO_PAGE is not set")

    def test_a_killed_test_leaves_no_process_of_its_own(self):
        for module, name in self.ENGINES:
            engine = getattr(importlib.import_module(module), name)
            missing = engine.missing() if hasattr(engine, "missing") else None
            with self.subTest(engine=name):
                if missing:
                    self.skipTest("%s is not installed: %s" % (name, missing))
                mark = uuid.uuid4().hex
                child = subprocess.Popen(
                    [sys.executable, "-c", CHILD, module, name, PAGE], stdin=subprocess.PIPE,
                    stdout=subprocess.PIPE, text=True, env=dict(os.environ, VELKARO_TEST_MARK=mark))
                try:
                    self.assertEqual("ready", child.stdout.readline().strip())
                    started = marked(mark)
                    # The test's process, its server, X server and browser.
                    self.assertGreater(len(started), 3, started)
                finally:
                    os.kill(child.pid, signal.SIGKILL)
                    child.wait()
                    child.stdin.close()
                    child.stdout.close()
                wait_until(lambda: not marked(mark), 30,
                           "%s's processes to end with the test (%s left)" % (name, marked(mark)))


if __name__ == "__main__":
    unittest.main()
