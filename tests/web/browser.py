"""The page in a real browser, for the tests and the benchmark.

Each Browser serves a folder from its own HTTP server on 127.0.0.1 (a free
port) and drives its own headless Chromium with a profile folder of its own,
so that nothing depends on, or touches, what else runs on the machine.
"""

import functools
import http.server
import os
import shutil
import tempfile
import threading
import time

CHROMIUM = os.environ.get("VELKARO_CHROMIUM", "/usr/lib/chromium/chromium")
CHROMEDRIVER = os.environ.get("VELKARO_CHROMEDRIVER", "/usr/bin/chromedriver")
# The host that the program's links lead to; the browser resolves it to the
# test's own server, so that following a link never leaves the machine.
LINK_HOST = "www.vk.example"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass

    def do_GET(self):
        # The author's site, as the links reach it in the tests: a page of its
        # own, so that following a link logs no error.
        if self.headers.get("Host", "").split(":")[0] == LINK_HOST:
            body = b"<!DOCTYPE html><title>GPS</title><p>GPS"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()


class Server:
    """A static file server for one folder, in a thread of this process."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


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
    """Headless Chromium with a fresh profile, driven through chromedriver."""

    def __init__(self, folder, width=1024, height=768):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.server = Server(folder)
        self.profile = tempfile.mkdtemp(prefix="velkaro-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--user-data-dir=" + self.profile,
                         "--window-size=%d,%d" % (width, height),
                         "--host-resolver-rules=MAP %s 127.0.0.1:%d" % (LINK_HOST, self.server.port)):
            options.add_argument(argument)
        # chromedriver turns the pop-up blocker off unless told not to; a
        # person's browser has it on.
        options.add_experimental_option("excludeSwitches", ["disable-popup-blocking"])
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        except Exception:
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise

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
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)
