"""The page against a static floor, side by side in one headless Chromium.

Usage: web_bench.py PAGE_FOLDER RUNS. Prints one Markdown table."""

import gzip
import os
import re
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, wait_until  # noqa: E402

PAUSE_MS = 200
ONE_LINE = "11429.3266，3703.6402\n"
# The moments, on the page's own clock (0 = navigation start), at which the
# window and each message box are first shown, taken at the first animation
# frame after the change (the frame that paints it); and each click.
PROBE = """
window.vkBench = {boxes: [], clicks: []};
const frame = (record) => requestAnimationFrame(() => record(performance.now()));
new MutationObserver(() => {
  const w = document.querySelector('.web-window');
  if (w && !w.hidden && !vkBench.seen) { vkBench.seen = true; frame(t => vkBench.shown = t); }
  const d = document.querySelector('dialog');
  if (d && d.open && !d.vkSeen) { d.vkSeen = true; frame(t => vkBench.boxes.push(t)); }
}).observe(document, {subtree: true, childList: true, attributes: true});
addEventListener('click', e => vkBench.clicks.push(e.timeStamp), true);
"""


def median_range(values):
    return "%.1f (%.1f..%.1f)" % (statistics.median(values), min(values), max(values))


def make_floor(browser, folder):
    """The window as the program draws it, saved as a static HTML page."""
    browser.open()
    wait_until(lambda: browser.js(
        "const w = document.querySelector('.web-window'); return w && !w.hidden"), 20, "the window")
    html = browser.js("""
        const copy = document.documentElement.cloneNode(true);
        copy.querySelectorAll('script').forEach(s => s.remove());
        copy.querySelectorAll('.web-icon').forEach(i => i.src = 'velkaro.ico');
        copy.querySelector('link[rel=icon]').href = 'velkaro.ico';
        copy.querySelector('textarea').textContent = document.querySelector('textarea').value;
        return '<!DOCTYPE html>' + copy.outerHTML;""")
    with open(os.path.join(folder, "floor.html"), "w", encoding="utf-8") as floor:
        floor.write(html)


def shown_at(browser, page):
    browser.open(page)
    return wait_until(lambda: browser.js("return window.vkBench && vkBench.shown"), 20,
                      "the window in " + page)


def answer_times(browser, runs, text=None):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    browser.open()
    wait_until(lambda: browser.js("return window.vkBench && vkBench.shown"), 20, "the window")
    if text is not None:
        browser.js("document.querySelector('textarea').value = arguments[0]", text)
    button = browser.js("return Array.from(document.querySelectorAll('.web-button'))"
                        ".find(b => b.textContent == '计算面积')")
    times = []
    for run in range(runs):
        ActionChains(browser.driver, duration=0).move_to_element(button).click().perform()
        wait_until(lambda: browser.js("return vkBench.boxes.length") == run + 1, 20, "the box")
        box, click = browser.js("return [vkBench.boxes[vkBench.boxes.length - 1],"
                                "        vkBench.clicks[vkBench.clicks.length - 1]]")
        times.append(box - click - PAUSE_MS)
        ActionChains(browser.driver, duration=0).send_keys(Keys.ENTER).perform()
        wait_until(lambda: browser.js("return !document.querySelector('dialog')"), 20,
                   "the box to go")
    return times


def main(page_folder, runs):
    work = tempfile.mkdtemp(prefix="velkaro-bench-")
    try:
        for name in ("index.html", "Velkaro.js", "Velkaro.wasm", "velkaro.ico", "sw.js",
                     "manifest.webmanifest", "velkaro-192.png", "velkaro-512.png",
                     "velkaro-maskable-512.png"):
            shutil.copy(os.path.join(page_folder, name), work)
        browser = Browser(work)
        try:
            make_floor(browser, work)
            browser.before_each_page(PROBE)
            # Every start fetches and compiles everything again, as a first
            # visit does, past the page's service worker too.
            browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            browser.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
            loaded = browser.js("return performance.getEntriesByType('resource')"
                                ".map(e => e.name).filter(n => !n.startsWith('blob:'))")
            # A first visit also fetches the service worker, which resource
            # timing does not list.
            files = ["index.html", "sw.js"] + sorted({re.sub(r".*/", "", n) for n in loaded})
            sizes = {}
            for name in files:
                with open(os.path.join(work, name), "rb") as data:
                    raw = data.read()
                sizes[name] = (len(raw), len(gzip.compress(raw, 9)))

            program, floor = [], []
            shown_at(browser, "index.html")  # one of each first, to warm up
            shown_at(browser, "floor.html")
            for _ in range(runs):
                program.append(shown_at(browser, "index.html"))
                floor.append(shown_at(browser, "floor.html"))
            browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
            sample = answer_times(browser, runs)
            big_text = ONE_LINE * (1048576 // len(ONE_LINE.encode("utf-8")) + 1)
            big = answer_times(browser, runs, big_text)
            errors = browser.console_errors()
        finally:
            browser.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    total_gz = sum(gz for _, gz in sizes.values())
    print("| measurement | page | floor | result | target | |")
    print("|---|---|---|---|---|---|")
    for name in files:
        raw, gz = sizes[name]
        print("| size of %s, gzipped (bytes) | %d (%d raw) | | | | |" % (name, gz, raw))
    print("| what the page downloads, gzipped (KiB) | %.1f | | | <= 60 | %s |"
          % (total_gz / 1024, "met" if total_gz <= 60 * 1024 else "**not met**"))
    ratio = statistics.median(program) / (statistics.median(floor) + PAUSE_MS)
    print("| navigation start -> window shown (ms) | %s | %s | ratio %.3f to floor + 200 ms"
          " | <= 1.10 | %s |" % (median_range(program), median_range(floor), ratio,
                                 "met" if ratio <= 1.10 else "**not met**"))
    for label, times, target in (("sample text", sample, 20), ("1 MB of text", big, 100)):
        print("| click 计算面积 -> box shown, less 200 ms, %s (ms) | %s | | | <= %d | %s |"
              % (label, median_range(times), target,
                 "met" if statistics.median(times) <= target else "**not met**"))
    print()
    print("1 MB text: %d bytes; first click %.1f ms (sample), %.1f ms (1 MB)."
          % (len(big_text.encode("utf-8")), sample[0], big[0]))
    print("Console errors during the run: %d" % len(errors))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]))
