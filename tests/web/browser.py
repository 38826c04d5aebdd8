"""The page in a real browser, for the tests and the benchmark.

Each Browser serves a folder through its own nginx on 127.0.0.1 (a free
port), with the project's configuration as ./scripts/serve-web uses it, and
drives its own headless Chromium with a profile folder of its own, so that
nothing depends on, or touches, what else runs on the machine.
"""

import json
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from children import die_with_parent, guard, processes_with_argument  # noqa: E402

CHROMIUM = os.environ.get("VELKARO_CHROMIUM", "/usr/lib/chromium/chromium")
CHROMEDRIVER = os.environ.get("VELKARO_CHROMEDRIVER", "/usr/bin/chromedriver")
# nginx is in /usr/sbin, which is not on an ordinary user's PATH on Debian.
NGINX = os.environ.get("VELKARO_NGINX", "/usr/sbin/nginx")
NGINX_CONFIG = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "nginx.conf.in"
# The host that the program's links lead to; the browser resolves it to the
# test's own server, which answers it with a page of its own, so that
# following a link never leaves the machine.
LINK_HOST = "www.vk.example"


def free_port():
    """A port of 127.0.0.1 that nothing listens on at the moment."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Server:
    """nginx serving one folder with the project's configuration
    (scripts/nginx.conf.in), with its configuration, pid file, log and
    temporary folders in a folder of its own."""

    def __init__(self, folder):
        self.workdir = tempfile.mkdtemp(prefix="velkaro-nginx-")
        self.log = os.path.join(self.workdir, "error.log")
        self.process = None
        try:
            # Another program may take the free port before nginx does: then
            # nginx ends, and another port is tried.
            self.folder = os.path.abspath(folder)
            for _ in range(5):
                self.port = free_port()
                if self._start(self.folder):
                    return
            raise RuntimeError("nginx found no free port:\n" + self.errors())
        except BaseException:
            self.close()
            raise

    def _start(self, folder):
        """Starts nginx on self.port; False when the port was taken."""
        config = NGINX_CONFIG.read_text(encoding="utf-8")
        for placeholder, value in (("@FOLDER@", folder), ("@PORT@", str(self.port)),
                                   ("@WORKDIR@", self.workdir)):
            config = config.replace(placeholder, value)
        config_path = os.path.join(self.workdir, "nginx.conf")
        with open(config_path, "w", encoding="utf-8") as file:
            file.write(config)
        pid_path = os.path.join(self.workdir, "nginx.pid")
        if os.path.exists(pid_path):
            os.remove(pid_path)
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen([NGINX, "-p", self.workdir, "-c", config_path,
                                             "-e", "stderr"],
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            preexec_fn=die_with_parent)
        # nginx writes its pid file once its socket listens, and ends when it
        # cannot listen.
        wait_until(lambda: self.process.poll() is not None or
                   (os.path.exists(pid_path) and os.path.getsize(pid_path) > 0),
                   15, "nginx to listen")
        if self.process.poll() is None:
            return True
        if "Address already in use" in self.errors():
            return False
        raise RuntimeError("nginx did not start:\n" + self.errors())

    def stop(self):
        """Stops serving, as a network gone would: nothing answers on the
        port until start()."""
        end_process(self.process)

    def start(self):
        """Serves again, on the same port."""
        if not self._start(self.folder):
            raise RuntimeError("nginx could not listen on its port again:\n" + self.errors())

    def errors(self):
        """What nginx logged: why it did not start, and the files it did not find."""
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.read()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        try:
            if self.process:
                end_process(self.process)
        finally:
            shutil.rmtree(self.workdir, ignore_errors=True)


def end_process(process, grace=10):
    """Asks the process to end, and kills it if it has not within grace
    seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_until(condition, timeout=10.0, message="the condition"):
    """Returns condition()'s first true value; fails after the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("%s did not come true within %.0f s" % (message, timeout))
        time.sleep(0.02)


class Browser:
    """Headless Chromium with a fresh profile, driven through chromedriver.
    With page_load "none", opening a page returns at once rather than once
    the page has loaded, for a page that never does. Further arguments go to
    Chromium as they are; preferences, a person's settings, go into the
    profile before the browser starts, as Chromium keeps them there
    (for example {"webkit": {"webprefs": {"minimum_font_size": 20}}})."""

    def __init__(self, folder, width=1024, height=768, page_load="normal", arguments=(),
                 preferences=None):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.server = Server(folder)
        self.profile = tempfile.mkdtemp(prefix="velkaro-chromium-")
        if preferences:
            os.makedirs(os.path.join(self.profile, "Default"))
            with open(os.path.join(self.profile, "Default", "Preferences"), "w",
                      encoding="utf-8") as file:
                json.dump(preferences, file)
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--user-data-dir=" + self.profile,
                         "--window-size=%d,%d" % (width, height),
                         "--host-resolver-rules=MAP %s 127.0.0.1:%d" % (LINK_HOST, self.server.port),
                         *arguments):
            options.add_argument(argument)
        # chromedriver turns the pop-up blocker off unless told not to; a
        # person's browser has it on.
        options.add_experimental_option("excludeSwitches", ["disable-popup-blocking"])
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        options.page_load_strategy = page_load
        try:
            self.driver = webdriver.Chrome(
                service=Service(CHROMEDRIVER, popen_kw={"preexec_fn": die_with_parent}),
                options=options)
        except Exception:
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        # chromedriver ends with the test, but the browser it started would
        # not: its processes, known by the profile, are guarded.
        self.guard = guard(processes_with_argument("--user-data-dir=" + self.profile))

    def open(self, path="index.html"):
        self.driver.get(self.server.url(path))

    def before_each_page(self, script):
        """Runs the script in every page this browser opens, before the page's own."""
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def console_errors(self):
        return [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.guard.kill()
            self.guard.wait()
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)
