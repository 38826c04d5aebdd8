"""The page as an app: installable, kept on the device by its service worker,
brought up to date by a new build, kept under the ways real hosts serve it;
and a start that fails, or takes long, says so on the page.

Each class serves a copy of the built page, which its cases may change: a
new build, a second build beside it. The page is reached through a host
that misbehaves on request (faults.FaultyHost): a file missing, cut short,
stalled, slow or sent as another type, a redirect, a network gone."""

import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

from browser import wait_until
from faults import CUT_SHORT, MISSING, STALLED, WRONG_TYPE, FaultyHost, Redirect, Slow
from test_page import CLOSE, MEASURED, PAGE, PAGE_HELPERS, PageTest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
CMAKE = os.environ.get("VELKARO_CMAKE", "cmake")

# The page's service worker, as the page's tests see it.
WORKER_HELPERS = """
window.vkWorker = {
  // The names of the stores of the active worker's folder once it has one,
  // else null.
  ready: () => navigator.serviceWorker.getRegistration().then(r =>
      r && r.active && r.active.state == 'activated' ?
          caches.keys().then(names => names.filter(n => n.includes(' ' + r.scope + ' '))) :
          null),
  waiting: () => navigator.serviceWorker.getRegistration().then(r => !!(r && r.waiting)),
};
"""


def kept_files(folder):
    """The files that the worker of the build in folder keeps."""
    worker = pathlib.Path(folder, "sw.js").read_text(encoding="utf-8")
    return list(json.loads(re.search(r"const FILES = (\{.*\});", worker).group(1)))


def build_anew(folder, name):
    """Another build of the page in folder: its document marked with the
    build's name, and its worker written anew by the build's own script."""
    index = pathlib.Path(folder, "index.html")
    index.write_text(index.read_text(encoding="utf-8").replace(
        "<head>", '<head>\n<meta name="velkaro-build" content="%s">' % name), encoding="utf-8")
    subprocess.run([CMAKE, "-DTEMPLATE=%s" % (SOURCE / "classlib" / "web" / "sw.js"),
                    "-DFOLDER=%s" % folder, "-DFILES=%s" % ";".join(kept_files(folder)),
                    "-DOUTPUT=%s" % os.path.join(folder, "sw.js"),
                    "-P", str(SOURCE / "cmake" / "ServiceWorker.cmake")], check=True)


class CopiedPageTest(PageTest):
    """Serves a copy of the built page in a folder of the host, app/, as a
    host may put it anywhere; beside it, a blank page of the same site that
    is not the app's. The browser reaches it through self.host."""

    page_path = "app/"

    @classmethod
    def served_folder(cls):
        cls.root = tempfile.mkdtemp(prefix="velkaro-host-")
        cls.copy = os.path.join(cls.root, "app")
        shutil.copytree(PAGE, cls.copy)
        pathlib.Path(cls.root, "blank.html").write_text(
            "<!DOCTYPE html><html lang=en><link rel=icon href='app/velkaro.ico'><title>Blank</title>",
            encoding="utf-8")
        return cls.root

    @classmethod
    def setUpClass(cls):
        cls.host = None
        super().setUpClass()
        if cls.browser:
            cls.host = FaultyHost(cls.browser.server)

    @classmethod
    def tearDownClass(cls):
        if cls.host:
            cls.host.close()
        super().tearDownClass()
        if getattr(cls, "root", None):
            shutil.rmtree(cls.root, ignore_errors=True)

    def page_url(self, path=None):
        return self.host.url(self.page_path if path is None else path)

    def load(self):
        self.open_app()

    def build(self):
        return self.js("const m = document.querySelector('meta[name=velkaro-build]');"
                       "return m ? m.content : 'A'")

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
            {"securityOrigin": self.host.url().rstrip("/")})["caches"])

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
            self.driver.get(self.host.url(then))

    def go_offline(self):
        """Takes the host off the network once the page has nothing of it in
        flight: the page is left, and the host has answered what it was
        asked. Stopped in the middle of a request (the app's manifest, which
        the page links once its window is shown), the host would reset it,
        and the page's console would say so."""
        self.driver.get("about:blank")
        wait_until(lambda: self.host.busy() == 0, 10, "the host to answer what it was asked")
        self.host.stop()

    def open_app(self, path=None):
        self.driver.get(self.page_url(path))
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
        self.go_offline()
        self.driver.get(self.page_url())
        self.js(PAGE_HELPERS)
        wait_until(lambda: self.js("return vk.shown()"), 20, "the window from the store")
        self.assertEqual(MEASURED, self.answer())
        self.close_app(then=None)
        self.open_app()
        self.assertEqual(MEASURED, self.answer())


class UpdateTest(CopiedPageTest):
    def test_a_new_build_takes_over_at_the_next_start(self):
        store_a = self.wait_kept()
        build_anew(self.copy, "B")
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


class SpoiledFileTest(CopiedPageTest):
    """A file on the host that is not as the build made it, as a host's own
    rewriting, or a copy cut short on its way there, would leave it."""

    load_at_start = False
    # How the page's worker ends up: its install's last state, once it has
    # one, in window.vkInstalled.
    page_script = """
        const register = navigator.serviceWorker.register.bind(navigator.serviceWorker);
        navigator.serviceWorker.register = (...args) => register(...args).then((r) => {
          const worker = r.installing;
          worker.addEventListener("statechange", () => {
            if (worker.state == "redundant" || worker.state == "activated")
              window.vkInstalled = worker.state;
          });
          return r;
        });
    """

    def test_nothing_of_the_build_is_kept_and_the_page_runs_from_the_network(self):
        icon = pathlib.Path(self.copy, "velkaro.ico")
        icon.write_bytes(icon.read_bytes() + b"\0")
        self.open_app()
        # The worker's install fails on the file's digest: no worker takes
        # over, and no store, whole or in part, is left.
        self.assertEqual("redundant", wait_until(lambda: self.js("return window.vkInstalled"), 20,
                                                 "the worker's install to end"))
        self.assertIsNone(self.js("return navigator.serviceWorker.getRegistration()"
                                  "  .then(r => r && r.active && r.active.state)"))
        self.assertEqual([], self.stores())
        self.assertEqual(MEASURED, self.answer())


class RedirectingHostTest(CopiedPageTest):
    """A host that answers the page's index.html with its folder, as
    several static hosts do."""

    load_at_start = False

    def test_every_address_that_worked_online_works_offline(self):
        self.host.faults["/app/index.html"] = Redirect("/app/")
        for path in ("app/index.html", "app/"):
            self.open_app(path)
        self.wait_kept()
        self.go_offline()
        for path in ("app/index.html", "app/"):
            with self.subTest(path=path):
                self.open_app(path)
                self.assertEqual(MEASURED, self.answer())


class TwoBuildsTest(CopiedPageTest):
    """Two builds of the page on one site: build A in app/, build B at the
    site's root."""

    load_at_start = False

    @classmethod
    def served_folder(cls):
        root = super().served_folder()
        shutil.copytree(cls.copy, root, dirs_exist_ok=True)
        build_anew(root, "B")
        return root

    def test_each_starts_offline_as_itself(self):
        for path, build in (("app/", "A"), ("", "B")):
            self.open_app(path)
            self.assertEqual(build, self.build())
            self.wait_kept()
        self.assertEqual(2, len(self.stores()), self.stores())
        self.go_offline()
        for path, build in (("app/", "A"), ("", "B")):
            with self.subTest(path=path):
                self.close_app(then=None)
                self.open_app(path)
                self.assertEqual(build, self.build())
                self.assertEqual(MEASURED, self.answer())


class ClearedStoreTest(CopiedPageTest):
    """The browser clears the page's store, as "clear site data" for some
    kinds of data does, and leaves the worker."""

    def kept(self, store):
        return self.js("return caches.has(arguments[0]).then(has => has &&"
                       "  caches.open(arguments[0]).then(s => s.keys()).then(k => k.length))",
                       store)

    def test_a_store_that_has_gone_is_filled_again_at_the_next_start(self):
        store = self.wait_kept()
        files = len(kept_files(self.copy)) + 1  # and the folder's own address
        self.assertEqual(files, self.kept(store))
        self.js("return caches.delete(arguments[0])", store)
        self.assertEqual([], self.stores())
        self.open_app()
        wait_until(lambda: self.kept(store) == files, 20, "the store to be filled again")
        self.go_offline()
        self.close_app(then=None)
        self.open_app()
        self.assertEqual(MEASURED, self.answer())


class StartCase(CopiedPageTest):
    """What a person sees of a page whose program does not start, or not at
    once: what happened and what to do, never a blank page; and nothing of
    the kind once the program has run. The detail stays in the console, for
    whoever looks there."""

    load_at_start = False
    # A page whose script stalls never finishes loading.
    page_load = "none"
    # The moments the page's notices may first show, in ms from the start of
    # the page's navigation: the page's own words, and the start script's
    # message that the window has not come.
    PAGE_NOTICE_MS, DEADLINE_MS = 5000, 20000

    def tearDown(self):
        pass

    def setUp(self):
        super().setUp()
        self.host.faults.clear()
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})

    def go(self, path=None):
        """Opens the page afresh, with nothing kept by an earlier start
        standing in for its files."""
        self.driver.get("about:blank")
        self.driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
            "origin": self.host.url().rstrip("/"), "storageTypes": "all"})
        self.driver.execute_cdp_cmd("Network.clearBrowserCache", {})
        url = self.page_url(path)
        self.driver.get(url)
        wait_until(lambda: self.js("return location.href") == url, 10, "the page to open")
        # Its text counts as seen only once its style has come.
        wait_until(lambda: self.js("return getComputedStyle(document.documentElement)"
                                   ".backgroundColor") == "rgb(58, 110, 165)", 10,
                   "the page's style")

    def seen(self):
        """The page's text as a person sees it, and the moment."""
        return self.js("return [document.body ? document.body.innerText.trim() : '',"
                       "        performance.now()]")

    def wait_text(self, part, timeout):
        """Waits until the page shows a text with part in it; returns the
        text and the moment it was first seen."""
        return wait_until(lambda: (lambda text, moment: part in text and (text, moment))(
            *self.seen()), timeout, "the page to say %r" % part)

    def wait_window(self):
        self.js(PAGE_HELPERS)
        wait_until(lambda: self.js("return vk.shown()"), 20, "the window")

    def console(self):
        """What the console has had since last asked, warnings and errors,
        as (level, text)."""
        return [(entry["level"], entry["message"]) for entry in self.driver.get_log("browser")
                if entry["level"] in ("WARNING", "SEVERE")]

    def mend(self):
        self.host.faults.clear()
        self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        self.driver.execute_cdp_cmd("Network.clearBrowserCache", {})



class StartNoticeTest(StartCase):
    def test_a_page_whose_scripts_never_run_still_says_what_to_do(self):
        # A stalled start script holds back the program's script, which
        # comes after it; without the start script, the program's script
        # still starts the program on its own.
        cases = [{"start.js": STALLED}] + [{"start.js": fault, "Velkaro.js": MISSING}
                                           for fault in (MISSING, WRONG_TYPE, CUT_SHORT)]
        for faults in cases:
            with self.subTest(**faults):
                self.host.faults.update({"/app/" + file: fault for file, fault in faults.items()})
                self.go()
                text, moment = self.wait_text("没有启动", 15)
                self.assertIn("请检查网络连接", text)
                # Not before the program has had a while to start.
                self.assertGreaterEqual(moment, self.PAGE_NOTICE_MS)
                link = self.js("return document.querySelector('.web-notice a')")
                self.assertEqual("重新加载", link.text)
                self.mend()
                self.click(link)
                self.wait_window()
                self.assertNotIn("启动", self.seen()[0])

    def test_a_script_or_module_that_cannot_be_had_is_reported_at_once(self):
        cases = [("Velkaro.js", MISSING), ("Velkaro.js", WRONG_TYPE), ("Velkaro.js", CUT_SHORT),
                 ("Velkaro.wasm", MISSING), ("Velkaro.wasm", CUT_SHORT),
                 ("Velkaro.wasm", "blocked")]
        for file, fault in cases:
            with self.subTest(file=file, fault=fault):
                if fault == "blocked":
                    self.driver.execute_cdp_cmd("Network.setBlockedURLs",
                                                {"urls": ["*" + file]})
                else:
                    self.host.faults["/app/" + file] = fault
                self.go()
                # The start script's own finding, not its deadline's words
                # nor the page's.
                text, _ = self.wait_text("无法启动：程序没有完整下载", 15)
                self.assertIn("请检查网络连接", text)
                self.assertFalse(self.js("return !!document.querySelector('.web-window')"))
                self.assertEqual("alert", self.js(
                    "return document.querySelector('.web-notice').getAttribute('role')"))
                self.assertEqual("重试", self.active_text())
                # Mended, the program starts at the next try.
                self.mend()
                self.click(self.js("return document.activeElement"))
                self.wait_window()
                self.assertNotIn("启动", self.seen()[0])

    def test_an_older_browser_or_a_module_sent_as_another_type_starts_from_its_bytes(self):
        # Safari before 15 has no streaming instantiation, no dialog methods
        # (before 15.4) and no TextEncoder.encodeInto (before 14.1); and
        # every browser refuses to stream a module that a host sends as
        # another type.
        older_browser = """
            delete WebAssembly.instantiateStreaming;
            delete TextEncoder.prototype.encodeInto;
            for (const name of ["show", "showModal", "close"])
              delete HTMLDialogElement.prototype[name];"""
        for case in ("older browser", "another type"):
            with self.subTest(case=case):
                script = None
                if case == "older browser":
                    script = self.driver.execute_cdp_cmd(
                        "Page.addScriptToEvaluateOnNewDocument",
                        {"source": older_browser})["identifier"]
                else:
                    self.host.faults["/app/Velkaro.wasm"] = WRONG_TYPE
                try:
                    self.go()
                    self.wait_window()
                finally:
                    if script:
                        self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                                    {"identifier": script})
                self.assertEqual(MEASURED, self.answer())
                self.assertEqual(1, self.js(
                    "return performance.getEntriesByType('resource')"
                    "  .filter(e => e.name.endsWith('/Velkaro.wasm')).length"), "fetched once")
                said = self.console()
                if case == "older browser":
                    self.assertEqual([], said)
                else:
                    # One warning, that names the host's type.
                    self.assertEqual(["WARNING"], [level for level, _ in said], said)
                    self.assertIn("text/plain", said[0][1])
                self.mend()

    def test_a_module_that_cannot_be_had_leaves_one_line_and_nothing_uncaught(self):
        for fault in ("blocked", MISSING, CUT_SHORT):
            with self.subTest(fault=fault):
                if fault == "blocked":
                    self.driver.execute_cdp_cmd("Network.setBlockedURLs",
                                                {"urls": ["*Velkaro.wasm"]})
                else:
                    self.host.faults["/app/Velkaro.wasm"] = fault
                self.go()
                self.wait_text("无法启动：程序没有完整下载", 15)
                # The program's script has run by the time the page has loaded.
                wait_until(lambda: self.js("return document.readyState") == "complete", 10,
                           "the page to load")
                said = [line for line in self.console() if "Failed to load resource" not in line[1]]
                self.assertEqual(1, len(said), said)
                self.assertIn("Velkaro.wasm", said[0][1])
                self.assertNotIn("Uncaught", said[0][1])
                self.mend()

    def test_without_its_start_script_the_program_still_starts(self):
        self.host.faults["/app/start.js"] = MISSING
        self.go()
        self.wait_window()
        self.assertEqual(MEASURED, self.answer())
        self.assertNotIn("启动", self.seen()[0])

    def test_a_slow_module_shows_the_loading_sign_until_the_window(self):
        self.host.faults["/app/Velkaro.wasm"] = Slow(8)
        self.go()
        self.wait_text("正在加载", 8)
        # How far the download is, as it comes.
        wait_until(lambda: self.js("const p = document.querySelector('.web-notice progress');"
                                   "return !!p && p.position > 0.1 && p.position < 0.9"), 10,
                   "the loading sign to show how far the download is")
        self.wait_window()
        self.assertNotIn("启动", self.seen()[0])
        self.assertNotIn("加载", self.seen()[0])
        self.assertEqual(MEASURED, self.answer())

    def test_a_window_that_cannot_be_built_says_so_without_blaming_the_network(self):
        # The module's own copy of the window's layout, spoiled in place: the
        # layout reader throws, and the one function of the page that catches
        # exceptions must turn that into the report that names the line.
        module = pathlib.Path(self.copy, "Velkaro.wasm")
        whole = module.read_bytes()
        self.assertEqual(1, whole.count(b"PixelsPerInch = 96"))
        module.write_bytes(whole.replace(b"PixelsPerInch = 96", b"PixelsPerInkh = 96"))
        try:
            self.go()
            text, _ = self.wait_text("无法启动", 20)
        finally:
            module.write_bytes(whole)
        self.assertIn("程序出错", text)
        self.assertNotIn("网络", text)
        self.assertEqual("重试", self.active_text())
        self.assertFalse(self.js("return !!document.querySelector('.web-window')"))
        lines = "\n".join(entry["message"] for entry in self.driver.get_log("browser"))
        self.assertRegex(lines, r"Velkaro\.wasm: cannot build the window TForm1: line \d+: "
                                r"TForm1 has no property 'PixelsPerInkh'")


class StalledStartTest(StartCase):
    """A download that stops: the loading sign, then the message once the
    window is past its deadline."""

    def test_a_stalled_script_or_module_is_reported_after_the_deadline(self):
        for file in ("Velkaro.js", "Velkaro.wasm"):
            with self.subTest(file=file):
                self.host.faults["/app/" + file] = STALLED
                self.go()
                self.wait_text("正在加载", 5)
                text, moment = self.wait_text("无法启动", 30)
                self.assertIn("请检查网络连接", text)
                self.assertGreaterEqual(moment, self.DEADLINE_MS)
                self.assertEqual("重试", self.active_text())
                self.mend()

    def test_a_module_still_coming_after_the_stall_time_is_waited_for(self):
        # 26 s in all, a twentieth at a time: more than the stall time, but
        # never that long with nothing.
        self.host.faults["/app/Velkaro.wasm"] = Slow(26)
        self.go()
        self.js(PAGE_HELPERS)

        def shown():
            text = self.seen()[0]
            self.assertNotIn("无法启动", text)
            return self.js("return vk.shown()")

        wait_until(shown, 40, "the window")
        self.assertEqual(MEASURED, self.answer())

    def test_once_the_program_has_run_nothing_says_it_could_not_start(self):
        self.go()
        self.wait_window()
        self.click(self.element(CLOSE))
        wait_until(lambda: self.js("return !document.querySelector('.web-window')"), 10,
                   "the program to end")
        # What a page's later scripts might leave: an error and a rejected
        # promise that nobody hears, from a script of the site's own (the
        # browser tells a page of no rejection in a test's own script). The
        # test's listeners come after the page's, so once they have heard
        # both, so has the page.
        pathlib.Path(self.root, "later.js").write_text(
            'Promise.reject(new Error("later")); throw new Error("later");', encoding="utf-8")
        self.js("""
            window.vkHeard = [];
            addEventListener("error", (e) => { vkHeard.push(e.type); e.preventDefault(); });
            addEventListener("unhandledrejection", (e) => {
              vkHeard.push(e.type); e.preventDefault(); });
            const later = document.createElement("script");
            later.src = "/later.js";
            document.body.append(later);""")
        wait_until(lambda: sorted(self.js("return vkHeard")) == ["error", "unhandledrejection"],
                   10, "the two to be heard")
        self.assertEqual("", self.seen()[0])


class NoWebAssemblyTest(StartCase):
    """A browser whose WebAssembly is switched off (Chromium without its
    JIT, as hardened modes and iOS's Lockdown Mode have it): the page says
    so at once, and what the person can do, with no retry that cannot help."""

    browser_arguments = ("--js-flags=--jitless",)

    def test_the_page_says_webassembly_is_off_and_what_to_do(self):
        self.go()
        text, _ = self.wait_text("WebAssembly", 10)
        self.assertIn("换用其他浏览器", text)
        self.assertIn("锁定模式", text)
        self.assertNotIn("网络", text)
        self.assertEqual("alert", self.js(
            "return document.querySelector('.web-notice').getAttribute('role')"))
        self.assertFalse(self.js("return !!document.querySelector('.web-notice button')"),
                         "a retry cannot help")
        # The program's script has run, and stopped, by the time the page
        # has loaded; the page still says the same, and nothing more.
        wait_until(lambda: self.js("return document.readyState") == "complete", 10,
                   "the page to load")
        self.assertEqual(text, self.seen()[0])
        self.assertFalse(self.js("return !!document.querySelector('.web-window')"))
        self.assertEqual([], self.js("return performance.getEntriesByType('resource')"
                                     "  .filter(e => e.name.endsWith('.wasm')).map(e => e.name)"))
        said = self.console()
        self.assertEqual(1, len(said), said)
        self.assertIn("WebAssembly", said[0][1])
        self.assertNotIn("Uncaught", said[0][1])


if __name__ == "__main__":
    unittest.main()
