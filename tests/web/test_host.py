"""The page's web server: nginx with the project's configuration
(scripts/nginx.conf.in), as ./scripts/serve-web runs it. The headers it sends
with each file of the page, and the page at work under its
Content-Security-Policy."""

import gzip
import http.client
import os
import pathlib
import shutil
import tempfile
import unittest

from browser import NGINX, Server, wait_until
from test_page import AREA, MEASURED, PAGE, PageTest

POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
          "style-src 'self'; img-src 'self' blob:; connect-src 'self'; "
          "worker-src 'self'; object-src 'none'; base-uri 'none'; "
          "form-action 'none'; frame-ancestors 'none'")
# What every answer for the page's folder carries, error answers too.
EVERY_ANSWER = {
    "Cache-Control": "no-cache",
    "Content-Security-Policy": POLICY,
    "X-Content-Type-Options": "nosniff",
    "Referrer-Policy": "no-referrer",
}
HTML, STYLE, SCRIPT = ("text/html; charset=utf-8", "text/css; charset=utf-8",
                       "text/javascript; charset=utf-8")
# The page's files: the path asked for, the file that answers it, the type it
# is sent as, and whether it is sent gzipped to a browser that takes gzip.
FILES = [
    ("", "index.html", HTML, True),
    ("index.html", "index.html", HTML, True),
    ("velkaro.css", "velkaro.css", STYLE, True),
    ("start.js", "start.js", SCRIPT, True),
    ("Velkaro.js", "Velkaro.js", SCRIPT, True),
    ("Velkaro.wasm", "Velkaro.wasm", "application/wasm", True),
    ("velkaro.ico", "velkaro.ico", "image/x-icon", True),
]
# The files of a page that can be installed as an app, checked where the
# build has them.
APP_FILES = [
    ("manifest.webmanifest", "manifest.webmanifest",
     "application/manifest+json; charset=utf-8", True),
    ("sw.js", "sw.js", SCRIPT, True),
    ("velkaro-192.png", "velkaro-192.png", "image/png", False),
]


def have_nginx():
    return os.access(NGINX, os.X_OK)


class HeadersTest(unittest.TestCase):
    """What the server answers, asked directly over HTTP."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server(PAGE) if PAGE and have_nginx() else None

    @classmethod
    def tearDownClass(cls):
        if cls.server:
            cls.server.close()

    def setUp(self):
        if not PAGE:
            self.skipTest("VELKARO_PAGE is not set")
        if not self.server:
            self.skipTest("nginx is not installed")
        self.files = FILES + [entry for entry in APP_FILES
                              if os.path.exists(os.path.join(PAGE, entry[1]))]

    def get(self, path, server=None, **headers):
        """The status, headers and body of the answer to GET /path, from
        the class's server or another."""
        connection = http.client.HTTPConnection("127.0.0.1", (server or self.server).port,
                                                timeout=10)
        try:
            connection.request("GET", "/" + path, headers=headers)
            response = connection.getresponse()
            return response.status, response.headers, response.read()
        finally:
            connection.close()

    def content(self, name):
        with open(os.path.join(PAGE, name), "rb") as file:
            return file.read()

    def assert_every_answers_headers(self, headers):
        for name, value in EVERY_ANSWER.items():
            self.assertEqual(value, headers[name], name)

    def test_each_file_comes_with_its_type_the_cache_policy_and_the_security_headers(self):
        for path, name, content_type, _ in self.files:
            with self.subTest(path=path):
                status, headers, body = self.get(path)
                self.assertEqual(200, status)
                self.assertEqual(self.content(name), body)
                self.assertEqual(content_type, headers["Content-Type"])
                self.assertIsNone(headers["Content-Encoding"])
                self.assert_every_answers_headers(headers)
                # no-cache asks the browser to revalidate: the validators let it.
                self.assertIsNotNone(headers["ETag"])
                self.assertIsNotNone(headers["Last-Modified"])

    def test_text_webassembly_and_the_icon_come_gzipped_to_a_browser_that_takes_gzip(self):
        for path, name, _, compressed in self.files:
            with self.subTest(path=path):
                status, headers, body = self.get(path, **{"Accept-Encoding": "gzip"})
                self.assertEqual(200, status)
                if compressed:
                    self.assertEqual("gzip", headers["Content-Encoding"])
                    self.assertEqual(self.content(name), gzip.decompress(body))
                    self.assertIn("Accept-Encoding", headers["Vary"])
                else:
                    self.assertIsNone(headers["Content-Encoding"])
                    self.assertEqual(self.content(name), body)
                self.assert_every_answers_headers(headers)

    def test_an_unchanged_file_is_confirmed_with_no_body(self):
        for path, _, _, _ in self.files:
            _, headers, _ = self.get(path)
            for validator, condition in (("ETag", "If-None-Match"),
                                         ("Last-Modified", "If-Modified-Since")):
                with self.subTest(path=path, condition=condition):
                    status, answer, body = self.get(path, **{condition: headers[validator]})
                    self.assertEqual(304, status)
                    self.assertEqual(b"", body)
                    self.assert_every_answers_headers(answer)

    def test_an_error_answer_has_the_same_headers(self):
        status, headers, _ = self.get("no-such-file.js")
        self.assertEqual(404, status)
        self.assert_every_answers_headers(headers)

    def test_nothing_but_the_pages_own_files_is_published(self):
        # The build's own files stand beside the page's folder, not in it.
        for path in ("CMakeCache.txt", "build.ninja", ".ninja_log", "CMakeFiles/", "page/"):
            with self.subTest(path=path):
                self.assertEqual(404, self.get(path)[0])
        # Nor is a file whose name starts with a dot, anywhere, nor what a
        # folder of that name holds.
        folder = tempfile.mkdtemp(prefix="velkaro-dotfiles-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        files = {"index.html": "page", "app/index.html": "page", ".env": "secret",
                 ".git/HEAD": "secret", "app/.htpasswd": "secret"}
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            pathlib.Path(folder, name).write_text(text, encoding="utf-8")
        server = Server(folder)
        self.addCleanup(server.close)
        for path, status in (("", 200), ("app/", 200), (".env", 404), (".git/HEAD", 404),
                             ("app/.htpasswd", 404)):
            with self.subTest(path=path):
                answer, headers, body = self.get(path, server)
                self.assertEqual(status, answer)
                self.assertNotIn(b"secret", body)
                self.assert_every_answers_headers(headers)

    def test_the_site_the_links_lead_to_answers_with_a_page_of_its_own(self):
        for path in ("GPS/", "anything"):
            with self.subTest(path=path):
                status, headers, body = self.get(path, Host="www.vk.example")
                self.assertEqual(200, status)
                self.assertEqual(HTML, headers["Content-Type"])
                self.assertEqual(b"<!DOCTYPE html><title>GPS</title><p>GPS", body)


class ContentPolicyTest(PageTest):
    """The page in the browser under the server's Content-Security-Policy."""

    # Every violation of the policy, recorded from before the page's own
    # scripts run.
    page_script = """
        window.vkViolations = [];
        addEventListener("securitypolicyviolation", (e) => vkViolations.push(
            e.effectiveDirective + " " + e.blockedURI + " " + e.sourceFile + ":" + e.lineNumber));
    """

    def violations(self):
        return self.js("return vkViolations")

    def test_the_page_works_with_no_violation(self):
        # The title bar's icon comes from a blob: URL, and the program sets
        # the styles of its elements from its script.
        wait_until(lambda: self.js("const i = vk.win().querySelector('.web-icon');"
                                   "return i.complete && i.naturalWidth"), 10,
                   "the title bar icon")
        self.click(self.element(AREA))
        self.wait_for_box()
        self.assertEqual(MEASURED, self.box_text())
        if os.path.exists(os.path.join(PAGE, "sw.js")):
            self.js("navigator.serviceWorker.ready.then(r => window.vkWorker = r.active.state)")
            wait_until(lambda: self.js("return window.vkWorker") == "activated", 20,
                       "the service worker")
        self.assertEqual([], self.violations())

    def test_the_browser_enforces_the_policy(self):
        # What the page itself never does: an inline script, and an image
        # from another site (refused before any request is made).
        self.js("""
            const script = document.createElement("script");
            script.textContent = "window.vkInline = true";
            document.body.append(script);
            new Image().src = "http://www.vk.example/picture.png";""")
        wait_until(lambda: len(self.violations()) == 2, 10, "the two violations")
        self.assertEqual(["img-src", "script-src-elem"],
                         sorted(v.split()[0] for v in self.violations()))
        self.assertIsNone(self.js("return window.vkInline"))
        # The browser says so in the console, as it should: nothing else.
        for entry in self.browser.console_errors():
            self.assertIn("Content Security Policy", entry["message"])


if __name__ == "__main__":
    unittest.main()
