"""The page against a static floor, side by side in one headless Chromium.

Usage: web_bench.py [--earlier FOLDER REVISION] PAGE_FOLDER RUNS. Prints one
Markdown table; with --earlier, the page built from REVISION (in FOLDER) is
measured alongside, taking turns with the page and the floor."""

import gzip
import json
import os
import re
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, wait_until  # noqa: E402

PAUSE_MS = 200
# The processor's slowdowns the start's tasks are measured at: none, and
# those of Lighthouse's phone and of a low-end phone; and how many fresh
# starts, at most, each is measured in.
SLOWDOWNS = (1, 4, 6)
TASK_STARTS = 5
LONG_TASK_MS = 50
ONE_LINE = "11429.3266，3703.6402\n"
# The moments, on the page's own clock (0 = navigation start), at which the
# window and each message box are first shown, taken at the first animation
# frame after the change (the frame that paints it); each click and key
# press; and the moments each box is gone, taken once the first frame
# without it has been laid out and painted (a task queued from that frame's
# animation callback runs after it), since the browser may leave the work
# that closing causes to that frame.
PROBE = """
window.vkBench = {boxes: [], closed: [], clicks: [], keys: [], longTasks: []};
new PerformanceObserver(list => list.getEntries().forEach(e => vkBench.longTasks.push(e.duration)))
  .observe({type: 'longtask', buffered: true});
const frame = (record) => requestAnimationFrame(() => record(performance.now()));
const painted = (record) => requestAnimationFrame(() => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => record(performance.now());
  channel.port2.postMessage(0);
});
new MutationObserver(() => {
  const w = document.querySelector('.web-window');
  if (w && !w.hidden && !vkBench.seen) {
    vkBench.seen = true;
    frame(t => { vkBench.shown = t; performance.mark('velkaro window shown'); });
  }
  const d = document.querySelector('dialog');
  if (d && d.open && !d.vkSeen) {
    d.vkSeen = true; vkBench.box = d; frame(t => vkBench.boxes.push(t));
  }
  if (vkBench.box && !(vkBench.box.open && vkBench.box.isConnected)) {
    vkBench.box = null; painted(t => vkBench.closed.push(t));
  }
}).observe(document, {subtree: true, childList: true, attributes: true});
addEventListener('click', e => vkBench.clicks.push(e.timeStamp), true);
addEventListener('keydown', e => vkBench.keys.push(e.timeStamp), true);
"""
# The texts the area button is timed with: the page's own sample, and the
# same line again and again to 1 MB and to 8 MB.
TEXTS = [("sample text", None, 20, None),
         ("1 MB of text", ONE_LINE * (1048576 // len(ONE_LINE.encode("utf-8")) + 1), 100, 50),
         ("8 MB of text", ONE_LINE * (8 * 1048576 // len(ONE_LINE.encode("utf-8")) + 1), 300, 50)]


def median_range(values):
    return "%.1f (%.1f..%.1f)" % (statistics.median(values), min(values), max(values))


def make_floor(browser, folder):
    """The window as the program draws it, saved as a static HTML page."""
    browser.open()
    # Once the window is shown, the page links its app manifest, which the
    # floor has too, as the page's own markup had it until the script took
    # it over.
    wait_until(lambda: browser.js(
        "const w = document.querySelector('.web-window');"
        "return w && !w.hidden && !!document.querySelector('link[rel=manifest]')"),
        20, "the window")
    # The styles the program set on elements go into a stylesheet of the
    # floor's own, as the page's policy allows no inline style.
    html, css = browser.js("""
        const copy = document.documentElement.cloneNode(true);
        copy.querySelectorAll('script').forEach(s => s.remove());
        copy.querySelectorAll('.web-icon').forEach(i => i.src = 'velkaro.ico');
        copy.querySelector('link[rel=icon]').href = 'velkaro.ico';
        copy.querySelector('textarea').textContent = document.querySelector('textarea').value;
        const rules = [];
        copy.querySelectorAll('[style]').forEach((element, number) => {
          element.dataset.floor = number;
          rules.push('[data-floor="' + number + '"] { ' + element.style.cssText + ' }');
          element.removeAttribute('style');
        });
        const sheet = document.createElement('link');
        sheet.rel = 'stylesheet';
        sheet.href = 'floor.css';
        copy.querySelector('head').append(sheet);
        return ['<!DOCTYPE html>' + copy.outerHTML, rules.join('\\n')];""")
    with open(os.path.join(folder, "floor.html"), "w", encoding="utf-8") as floor:
        floor.write(html)
    with open(os.path.join(folder, "floor.css"), "w", encoding="utf-8") as floor:
        floor.write(css)


def shown_at(browser, page):
    browser.open(page)
    return wait_until(lambda: browser.js("return window.vkBench && vkBench.shown"), 20,
                      "the window in " + page)


def as_first_visits(browser):
    """Every start from now on fetches and compiles everything again, as a
    first visit does, past the page's service worker too."""
    browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    browser.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})


def start_tasks(folder, page, slowdown):
    """The longest task of one fresh start, from navigation start to the
    frame that shows the window, with the processor slowed: as the page's
    long-task report gives it (0 where it reports none), and in Chromium's
    own trace, which has every task of the page's main thread: the report
    cannot list what ran before the page's first script, and has been seen
    to leave out the module's start."""
    work = tempfile.mkdtemp(prefix="velkaro-trace-")
    trace = os.path.join(work, "trace.json")
    browser = Browser(folder, arguments=(
        "--trace-startup=disabled-by-default-devtools.timeline,blink.user_timing", "--trace-startup-file=" + trace,
        "--trace-startup-duration=0", "--trace-startup-format=json"))
    try:
        browser.before_each_page(PROBE)
        as_first_visits(browser)
        browser.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": slowdown})
        shown_at(browser, page)
        reported = max(browser.js("return vkBench.longTasks"), default=0)
    finally:
        browser.close()
    try:
        # Chromium writes the trace as it ends.
        events = wait_until(lambda: read_trace(trace), 20, "Chromium's trace")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    shown = next(e for e in events if e.get("name") == "velkaro window shown")
    thread = (shown["pid"], shown["tid"])
    mine = [e for e in events if (e["pid"], e["tid"]) == thread]
    navigation = max(e["ts"] for e in mine
                     if e.get("name") == "navigationStart" and e["ts"] <= shown["ts"])
    traced = max(e["dur"] for e in mine if e.get("ph") == "X" and e.get("name") == "RunTask"
                 and navigation <= e["ts"] <= shown["ts"]) / 1000
    return reported, traced


def read_trace(path):
    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)["traceEvents"]
    except (OSError, ValueError):
        return None


def answer_times(browser, page, runs, text=None):
    """The answer's times, less the pause, and the box's closing times."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    browser.open(page)
    wait_until(lambda: browser.js("return window.vkBench && vkBench.shown"), 20, "the window")
    if text is not None:
        browser.js("document.querySelector('textarea').value = arguments[0]", text)
    button = browser.js("return Array.from(document.querySelectorAll('.web-button'))"
                        ".find(b => b.textContent == '计算面积')")
    opened, closed = [], []
    for run in range(runs):
        ActionChains(browser.driver, duration=0).move_to_element(button).click().perform()
        wait_until(lambda: browser.js("return vkBench.boxes.length") == run + 1, 60, "the box")
        box, click = browser.js("return [vkBench.boxes[vkBench.boxes.length - 1],"
                                "        vkBench.clicks[vkBench.clicks.length - 1]]")
        opened.append(box - click - PAUSE_MS)
        ActionChains(browser.driver, duration=0).send_keys(Keys.ENTER).perform()
        wait_until(lambda: browser.js("return vkBench.closed.length") == run + 1, 60,
                   "the box to close")
        gone, key = browser.js("return [vkBench.closed[vkBench.closed.length - 1],"
                               "        vkBench.keys[vkBench.keys.length - 1]]")
        closed.append(gone - key)
        wait_until(lambda: browser.js("return !document.querySelector('dialog')"), 60,
                   "the box to go")
    return opened, closed


def main(page_folder, runs, earlier=None):
    work = tempfile.mkdtemp(prefix="velkaro-bench-")
    # The page, and the earlier page in a folder of its own on the same
    # server: the page may stand in any folder of a web host.
    pages = [("page", "index.html")]
    try:
        # Each folder holds a page's files and nothing else.
        shutil.copytree(page_folder, work, dirs_exist_ok=True)
        if earlier:
            shutil.copytree(earlier[0], os.path.join(work, "earlier"))
            pages.append(("earlier", "earlier/index.html"))
        browser = Browser(work)
        try:
            make_floor(browser, work)
            browser.before_each_page(PROBE)
            as_first_visits(browser)
            loaded = browser.js("return performance.getEntriesByType('resource')"
                                ".map(e => e.name).filter(n => !n.startsWith('blob:'))")
            # A first visit also fetches the service worker, which resource
            # timing does not list.
            files = ["index.html", "sw.js"] + sorted({re.sub(r".*/", "", n) for n in loaded})
            sizes = {}
            for label, page in pages:
                folder = os.path.dirname(os.path.join(work, page))
                for name in files:
                    if not os.path.exists(os.path.join(folder, name)):
                        continue
                    with open(os.path.join(folder, name), "rb") as data:
                        raw = data.read()
                    sizes[label, name] = (len(raw), len(gzip.compress(raw, 9)))
                sizes.update({(label, name): (0, 0) for name in files
                              if (label, name) not in sizes})

            starts = {label: [] for label, _ in pages + [("floor", "floor.html")]}
            turns = pages + [("floor", "floor.html")]
            for label, page in turns:  # one of each first, to warm up
                shown_at(browser, page)
            # Each page takes each place in the turns equally often, so that
            # none is always the one after the floor.
            for run in range(runs):
                for label, page in turns[run % len(turns):] + turns[:run % len(turns)]:
                    starts[label].append(shown_at(browser, page))
            browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
            answers = {}
            for name, text, _, _ in TEXTS:
                for label, page in pages:
                    answers[label, name] = answer_times(browser, page, runs, text)
            errors = browser.console_errors()
        finally:
            browser.close()
        # Each start in a browser of its own, which traces from its launch.
        tasks = {}
        for slowdown in SLOWDOWNS:
            for _ in range(min(runs, TASK_STARTS)):
                for label, page in turns:
                    reported, traced = start_tasks(work, page, slowdown)
                    tasks.setdefault((label, slowdown, "reported"), []).append(reported)
                    tasks.setdefault((label, slowdown, "traced"), []).append(traced)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    labels = [label for label, _ in pages]
    heads = ["page"] + (["page at %s" % earlier[1]] if earlier else [])
    print("| measurement | %s | floor | result | target | |" % " | ".join(heads))
    print("|---|%s---|---|---|---|" % ("---|" * len(heads)))

    def row(measurement, cells, floor="", result="", target="", met=None):
        verdict = "" if met is None else ("met" if met else "**not met**")
        print("| %s | %s | %s | %s | %s | %s |"
              % (measurement, " | ".join(cells), floor, result, target, verdict))

    # The browser fetches the app's manifest and an icon it names when it
    # looks at installing the page, sometimes during a start and sometimes
    # not: they are listed, but the page does not need them to run.
    counted = [name for name in files if name != "manifest.webmanifest" and
               not name.endswith(".png")]
    for name in files:
        row("size of %s, gzipped (bytes)%s" % (name, "" if name in counted else ", not counted"),
            ["%d (%d raw)" % (sizes[label, name][1], sizes[label, name][0]) for label in labels])
    totals = [sum(sizes[label, name][1] for name in counted) for label in labels]
    row("what the page downloads, gzipped (KiB)", ["%.1f (%d bytes)" % (t / 1024, t) for t in totals],
        target="<= 60", met=totals[0] <= 60 * 1024)
    floor = statistics.median(starts["floor"]) + PAUSE_MS
    ratios = [statistics.median(starts[label]) / floor for label in labels]
    row("navigation start -> window shown (ms)", [median_range(starts[label]) for label in labels],
        median_range(starts["floor"]),
        "ratio %s to floor + 200 ms" % " against ".join("%.3f" % r for r in ratios),
        "<= 1.10", ratios[0] <= 1.10)
    # No task of 50 ms or more in any of the starts.
    for source, how in (("reported", "as the page's long-task report gives it"),
                        ("traced", "in Chromium's trace")):
        for slowdown in SLOWDOWNS:
            longest = [tasks[label, slowdown, source] for label in labels]
            row("longest task of a start, CPU x%d, %s (ms)" % (slowdown, how),
                [median_range(values) for values in longest],
                median_range(tasks["floor", slowdown, source]),
                "longest of %d starts: %.0f" % (len(longest[0]), max(longest[0])),
                "< %d" % LONG_TASK_MS, max(longest[0]) < LONG_TASK_MS)
    for name, _, open_target, close_target in TEXTS:
        opened = [answers[label, name][0] for label in labels]
        row("click 计算面积 -> box shown, less 200 ms, %s (ms)" % name,
            [median_range(times) for times in opened],
            target="<= %d" % open_target, met=statistics.median(opened[0]) <= open_target)
    for name, _, _, close_target in TEXTS:
        closed = [answers[label, name][1] for label in labels]
        row("Enter -> box gone and painted, %s (ms)" % name,
            [median_range(times) for times in closed],
            target="< %d" % close_target if close_target else "",
            met=statistics.median(closed[0]) < close_target if close_target else None)
    print()
    print("Texts: 1 MB %d bytes, 8 MB %d bytes. First answer (sample, 1 MB, 8 MB): %s."
          % (len(TEXTS[1][1].encode("utf-8")), len(TEXTS[2][1].encode("utf-8")),
             "; ".join("%s %s" % (label, ", ".join("%.1f ms" % answers[label, name][0][0]
                                                    for name, _, _, _ in TEXTS))
                       for label in labels)))
    print("Console errors during the run: %d" % len(errors))


if __name__ == "__main__":
    arguments = sys.argv[1:]
    earlier = None
    if arguments[:1] == ["--earlier"] and len(arguments) == 5:
        earlier, arguments = arguments[1:3], arguments[3:]
    if len(arguments) != 2:
        sys.exit(__doc__)
    main(arguments[0], int(arguments[1]), earlier)
