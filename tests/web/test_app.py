"""The page as an app: installable, kept on the device by its service worker,
brought up to date by a new build, and a start that fails says so on the
page.

Each class serves a copy of the built page, which its cases may change: a
new build, a module missing, cut short or blocked."""

import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

from browser import wait_until
from test_page import MEASURED, PAGE, PAGE_HELPERS, PageTest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
CMAKE = os.environ.get("VELKARO_CMAKE", "cmake")

# The page's service worker, as the page's tests see it.
WORKER_HELPERS = """
window.vkWorker = {
  // The name of the active worker's store once it has one, else null.
  ready: () => navigator.serviceWorker.getRegistration().then(r =>
      r && r.active && r.active.state == 'activated' ? caches.keys() : null),
  waiting: () => navigator.serviceWorker.getRegistration().then(r => !!(r && r.waiting)),
};
"""


class CopiedPageTest(PageTest):
    """Serves a copy of the built page in a folder of the host, app/, as a
    host may put it anywhere; beside it, a blank page of the same site that
    is not the app's."""

    page_path = "app/"

    @classmethod
    def served_folder(cls):
        cls.root = tempfile.mkdtemp(prefix="velkaro-host-")
        cls.copy = os.path.join(cls.root, "app")
        shutil.copytree(PAGE, cls.copy,
                        ignore=shutil.ignore_patterns("CMake*", "Testing", "tests", "classlib",
                                                      "*.ninja", "*.cmake", "*.cpp"))
        pathlib.Path(cls.root, "blank.html").write_text(
            "<!DOCTYPE html><html lang=en><link rel=icon href='data:,'><title>Blank</title>",
            encoding="utf-8")
        return cls.root

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        if getattr(cls, "root", None):
            shutil.rmtree(cls.root, ignore_errors=True)

    def page_url(self):
        return self.browser.server.url(self.page_path)

    def worker(self, call):
        return self.driver.execute_async_script(
            WORKER_HELPERS + "const done = arguments[0];"
            "vkWorker.%s().then(done, e => done('failed: ' + e));" % call)

    def wait_kept(self):
        """Waits until the page's worker is active with its store, and
        returns the store's name."""
        stores = wait_until(lambda: self.worker("ready"), 20, "the worker to keep the page")
        self.assertEqual(1, len(stores), stores)
        return stores[0]

    def stores(self):
        """The names of the origin's stores, as the browser keeps them."""
        return sorted(cache["cacheName"] for cache in self.driver.execute_cdp_cmd(
            "CacheStorage.requestCacheNames",
            {"securityOrigin": self.browser.server.url().rstrip("/")})["caches"])

    def close_app(self, then="blank.html"):
        """Closes the app's page, leaving a tab with a page of the same site
        that is not the app's, or a blank tab."""
        old = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        new = self.driver.current_window_handle
        self.driver.switch_to.window(old)
        self.driver.close()
        self.driver.switch_to.window(new)
        if then:
            self.driver.get(self.browser.server.url(then))

    def open_app(self):
        self.driver.get(self.page_url())
        self.js(PAGE_HELPERS)
        wait_until(lambda: self.js("return vk.shown()"), 20, "the window")


class InstallTest(CopiedPageTest):
    phone = (390, 844)

    def test_installable_with_its_manifest(self):
        installability_errors = lambda: self.driver.execute_cdp_cmd(
            "Page.getInstallabilityErrors", {})["installabilityErrors"]
        # The browser looks at the manifest and its icons in its own time.
        wait_until(lambda: installability_errors() == [], 20, "no installability error")
        answer = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(self.page_url() + "manifest.webmanifest", answer["url"])
        self.assertEqual([], answer["errors"])
        manifest = json.loads(answer["data"])
        folder = self.page_url()
        resolve = lambda address: folder + address[2:] if address.startswith("./") else address
        self.assertEqual(("Velkaro", "Velkaro", "zh-CN", "standalone"),
                         (manifest["name"], manifest["short_name"], manifest["lang"],
                          manifest["display"]))
        self.assertEqual([folder, folder], [resolve(manifest["start_url"]),
                                            resolve(manifest["scope"])])
        # The title bar's blue and the page's own.
        self.assertEqual(("#0a246a", "#3a6ea5"),
                         (manifest["theme_color"], manifest["background_color"]))
        icons = {(icon["sizes"], icon.get("purpose", "any")): icon["src"]
                 for icon in manifest["icons"]}
        self.assertEqual({("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")},
                         set(icons))
        for (sizes, _), src in icons.items():
            with self.subTest(icon=src):
                from PIL import Image
                with Image.open(os.path.join(self.copy, src)) as image:
                    self.assertEqual(sizes, "%dx%d" % image.size)
                    if "maskable" in src:
                        # A mask may cut any corner: the whole square is opaque.
                        self.assertEqual((255, 255), image.convert("RGBA").getextrema()[3])


class OfflineTest(CopiedPageTest):
    phone = (390, 844)

    def test_after_one_visit_it_starts_with_no_server(self):
        self.wait_kept()
        self.browser.server.close()
        self.driver.refresh()
        self.js(PAGE_HELPERS)
        wait_until(lambda: self.js("return vk.shown()"), 20, "the window from the store")
        self.assertEqual(MEASURED, self.answer())
        self.close_app(then=None)
        self.open_app()
        self.assertEqual(MEASURED, self.answer())


class UpdateTest(CopiedPageTest):
    def build_anew(self):
        """Build B: the page's document changed, and its worker written
        anew by the build's own script."""
        index = pathlib.Path(self.copy, "index.html")
        index.write_text(index.read_text(encoding="utf-8").replace(
            "<head>", '<head>\n<meta name="velkaro-build" content="B">'), encoding="utf-8")
        worker = pathlib.Path(self.copy, "sw.js").read_text(encoding="utf-8")
        kept = list(json.loads(re.search(r"const FILES = (\{.*\});", worker).group(1)))
        subprocess.run([CMAKE, "-DTEMPLATE=%s" % (SOURCE / "classlib" / "web" / "sw.js"),
                        "-DFOLDER=%s" % self.copy, "-DFILES=%s" % ";".join(kept),
                        "-DOUTPUT=%s" % os.path.join(self.copy, "sw.js"),
                        "-P", str(SOURCE / "cmake" / "ServiceWorker.cmake")], check=True)

    def build(self):
        return self.js("const m = document.querySelector('meta[name=velkaro-build]');"
                       "return m ? m.content : 'A'")

    def test_a_new_build_takes_over_at_the_next_start(self):
        store_a = self.wait_kept()
        self.build_anew()
        # The first start after it still runs build A, from the store, and
        # fetches build B meanwhile, into a store of its own.
        self.close_app()
        self.open_app()
        self.assertEqual("A", self.build())
        wait_until(lambda: self.worker("waiting"), 20, "build B to be fetched")
        self.assertEqual(2, len(self.stores()))
        self.assertEqual(MEASURED, self.answer())
        # Once the app is closed, build B takes over, and nothing of A is
        # kept; the next start runs B.
        self.close_app()
        wait_until(lambda: (lambda stores: len(stores) == 1 and store_a not in stores)(
            self.stores()), 20,
                   "build B to take over")
        self.open_app()
        self.assertEqual("B", self.build())
        self.assertEqual([self.wait_kept()], self.stores())
        self.assertEqual(MEASURED, self.answer())


class FailedStartTest(CopiedPageTest):
    """A module that cannot be had: the page says so, and 重试 tries again."""

    # The cases change the module before the page loads.
    load_at_start = False

    def tearDown(self):
        # The detail stays in the console, for whoever looks there.
        pass

    def message(self):
        return wait_until(lambda: self.js(
            "const f = document.querySelector('.web-failure');"
            "return f && f.getAttribute('role') == 'alert' && f.innerText"), 20,
            "the message that the program could not start")

    def forget_the_page(self):
        """Nothing kept by an earlier start stands in for the module."""
        self.driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
            "origin": self.browser.server.url().rstrip("/"), "storageTypes": "all"})
        self.driver.execute_cdp_cmd("Network.clearBrowserCache", {})

    def test_a_blocked_missing_or_cut_short_module_gives_the_message(self):
        module = pathlib.Path(self.copy, "Velkaro.wasm")
        whole = module.read_bytes()
        self.driver.execute_cdp_cmd("Network.enable", {})
        cases = [
            ("blocked", lambda: self.driver.execute_cdp_cmd(
                "Network.setBlockedURLs", {"urls": ["*Velkaro.wasm"]})),
            ("missing", module.unlink),
            ("cut short", lambda: module.write_bytes(whole[:len(whole) // 2])),
        ]
        for name, spoil in cases:
            with self.subTest(module=name):
                self.forget_the_page()
                spoil()
                self.browser.console_errors()
                self.driver.get(self.page_url())
                text = self.message()
                self.assertIn("无法启动", text)
                self.assertFalse(self.js("return !!document.querySelector('.web-window')"))
                self.assertEqual("重试", self.active_text())
                self.assertNotEqual([], self.browser.console_errors())
                # Mended, the module starts at the next try.
                self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
                module.write_bytes(whole)
                self.driver.execute_cdp_cmd("Network.clearBrowserCache", {})
                self.click(self.js("return document.querySelector('.web-failure button')"))
                wait_until(lambda: self.js("const w = document.querySelector('.web-window');"
                                           "return !!w && !w.hidden"), 20,
                           "the window after trying again")

    def test_a_window_that_cannot_be_built_is_reported_with_its_line(self):
        # The module's own copy of the window's layout, spoiled in place: the
        # layout reader throws, and the one function of the page that catches
        # exceptions must turn that into the report that names the line.
        module = pathlib.Path(self.copy, "Velkaro.wasm")
        whole = module.read_bytes()
        self.assertEqual(1, whole.count(b"PixelsPerInch = 96"))
        self.forget_the_page()
        module.write_bytes(whole.replace(b"PixelsPerInch = 96", b"PixelsPerInkh = 96"))
        lines = []

        def reported():
            lines.extend(entry["message"] for entry in self.driver.get_log("browser"))
            return any("cannot build the window" in line for line in lines)

        try:
            self.driver.get(self.page_url())
            wait_until(reported, 20, "the report that the window cannot be built")
        finally:
            module.write_bytes(whole)
        self.assertRegex("\n".join(lines),
                         r"Velkaro\.wasm: cannot build the window TForm1: line \d+: "
                         r"TForm1 has no property 'PixelsPerInkh'")
        self.assertFalse(self.js("return !!document.querySelector('.web-window')"))


if __name__ == "__main__":
    unittest.main()
