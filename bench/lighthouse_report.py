"""Lighthouse's reports of the page, mobile and desktop, as Markdown tables.

Usage: lighthouse_report.py FOLDER, where FOLDER holds the JSON reports that
Lighthouse wrote, mobile-N.json for its default form factor (a phone, with
the processor simulated 4x slower) and desktop-N.json for --preset=desktop,
N counting the runs from 1. Prints each run's scores, then, from the median
run of each form factor (by performance score), its Total Blocking Time
and its longest task, the category scores against their targets, the metrics behind the performance score, the audits that
failed, the audits that could not run, and where the main thread's time
went."""

import glob
import json
import os
import re
import sys

CATEGORIES = ("performance", "accessibility", "best-practices", "seo")
TARGETS = {"performance": 98, "accessibility": 100, "best-practices": 100, "seo": 100}
# The five metrics that Lighthouse 12 weighs into the performance score.
METRICS = ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
           "cumulative-layout-shift", "speed-index")
# Audits in these modes have no score of their own: they inform, do not
# apply to the page, ask for a person to check by hand, or could not run.
UNSCORED = ("informative", "notApplicable", "manual", "error")
FORMS = ("mobile", "desktop")


def percent(score):
    return "-" if score is None else "%d" % round(score * 100)


def categories_of(report):
    """Each audit's categories and its weight in each, as 'seo (weight 1)'."""
    places = {}
    for category_id, category in report["categories"].items():
        for ref in category["auditRefs"]:
            places.setdefault(ref["id"], []).append("%s (weight %g)" % (category_id, ref["weight"]))
    return places


def cell(text):
    """A text as one Markdown table cell: on one line, with no bar that would
    split it."""
    return " ".join(str(text).split()).replace("|", "\\|")


def failed(audit):
    return (audit["scoreDisplayMode"] not in UNSCORED and audit["score"] is not None
            and audit["score"] < 1)


def load_runs(folder, form):
    """The reports of one form factor, in the order of their runs."""
    runs = []
    for path in glob.glob(os.path.join(folder, form + "-*.json")):
        number = re.fullmatch(form + r"-(\d+)\.json", os.path.basename(path))
        if number:
            with open(path, encoding="utf-8") as file:
                runs.append((int(number.group(1)), json.load(file)))
    return [report for _, report in sorted(runs, key=lambda run: run[0])]


def median_run(runs):
    """The run whose performance score is the median (the lower of the two
    middle ones when the count is even), ties going to the higher Total
    Blocking Time; and its number, counted from 1."""
    order = sorted(range(len(runs)), key=lambda index: (
        runs[index]["categories"]["performance"]["score"] or 0,
        -runs[index]["audits"]["total-blocking-time"]["numericValue"]))
    index = order[(len(order) - 1) // 2]
    return runs[index], index + 1


def print_runs(runs):
    print("| form factor | run | %s | Total Blocking Time | Largest Contentful Paint |"
          " benchmark index |" % " | ".join(CATEGORIES))
    print("|---|---|%s---|---|---|" % ("---|" * len(CATEGORIES)))
    for form in FORMS:
        for number, report in enumerate(runs[form], 1):
            scores = [percent(report["categories"][category]["score"]) for category in CATEGORIES]
            print("| %s | %d | %s | %s | %s | %s |" % (
                form, number, " | ".join(scores),
                report["audits"]["total-blocking-time"]["displayValue"],
                report["audits"]["largest-contentful-paint"]["displayValue"],
                report["environment"]["benchmarkIndex"]))


def main(folder):
    runs = {form: load_runs(folder, form) for form in FORMS}
    if not all(runs.values()):
        sys.exit("No reports of both form factors in " + folder)
    reports = {form: median_run(runs[form]) for form in FORMS}
    first = reports["mobile"][0]
    print("Lighthouse %s; browser %s; URL %s." % (first["lighthouseVersion"],
                                                  first["environment"]["hostUserAgent"],
                                                  first["finalDisplayedUrl"]))
    for form in FORMS:
        settings = reports[form][0]["configSettings"]
        throttling = settings["throttling"]
        print("- %s: form factor %s, throttling %s, processor slowdown %gx, RTT %g ms, %g kbit/s."
              % (form, settings["formFactor"], settings["throttlingMethod"],
                 throttling["cpuSlowdownMultiplier"], throttling["rttMs"],
                 throttling["throughputKbps"]))
        for number, report in enumerate(runs[form], 1):
            for warning in report.get("runWarnings", []):
                print("  - run %d warning: %s" % (number, cell(warning)))
    print()
    print_runs(runs)
    print()
    if any(len(runs[form]) > 1 for form in FORMS):
        print("The figures below are those of the median run by performance score: %s." % ", ".join(
            "%s run %d" % (form, reports[form][1]) for form in FORMS))
        print()
    reports = {form: reports[form][0] for form in FORMS}
    for form in FORMS:
        audits = reports[form]["audits"]
        tasks = audits["long-tasks"]["details"].get("items", [])
        print("- %s, median run: performance %s, Total Blocking Time %s, longest task %s." % (
            form, percent(reports[form]["categories"]["performance"]["score"]),
            audits["total-blocking-time"]["displayValue"],
            "%.0f ms" % max(task["duration"] for task in tasks) if tasks else "none of 50 ms"))
    print()

    print("| category | target | mobile | | desktop | |")
    print("|---|---|---|---|---|---|")
    for category in CATEGORIES:
        row = ["| %s | >= %d" % (category, TARGETS[category])]
        for form in FORMS:
            score = reports[form]["categories"][category]["score"]
            met = score is not None and round(score * 100) >= TARGETS[category]
            row.append("%s | %s" % (percent(score), "met" if met else "**not met**"))
        print(" | ".join(row) + " |")
    print()

    print("| metric | mobile | score | desktop | score |")
    print("|---|---|---|---|---|")
    for metric in METRICS:
        row = ["| %s" % first["audits"][metric]["title"]]
        for form in FORMS:
            audit = reports[form]["audits"][metric]
            row.append("%s | %s" % (audit.get("displayValue", "-"), percent(audit["score"])))
        print(" | ".join(row) + " |")
    print()

    # An audit that failed in either form factor gets a row, with what it
    # gave in both.
    places = categories_of(first)
    names = [name for name in first["audits"]
             if any(failed(reports[form]["audits"][name]) for form in FORMS)]
    print("Failed audits (score < 1, counted): %d" % len(names))
    if names:
        print()
        print("| audit | title | category | mobile | desktop |")
        print("|---|---|---|---|---|")
        for name in names:
            results = []
            for form in FORMS:
                audit = reports[form]["audits"][name]
                if audit["scoreDisplayMode"] in UNSCORED:
                    results.append(audit["scoreDisplayMode"])
                else:
                    results.append("%s: %s" % (percent(audit["score"]),
                                               cell(audit.get("displayValue", "")) or "-"))
            print("| %s | %s | %s | %s |" % (name, cell(first["audits"][name]["title"]),
                                             ", ".join(places.get(name, ["none"])),
                                             " | ".join(results)))
    print()

    # An audit that could not run has no score: in a category where it
    # weighed anything, the category would have no score either (Lighthouse
    # 12's ReportScoring), so these show whether any score lacks an audit.
    names = [name for name in first["audits"]
             if any(reports[form]["audits"][name]["scoreDisplayMode"] == "error" for form in FORMS)]
    print("Errored audits (could not run, not counted): %d" % len(names))
    if names:
        print()
        print("| audit | category | errored in | message |")
        print("|---|---|---|---|")
        for name in names:
            forms = [form for form in FORMS
                     if reports[form]["audits"][name]["scoreDisplayMode"] == "error"]
            messages = {reports[form]["audits"][name].get("errorMessage", "") for form in forms}
            print("| %s | %s | %s | %s |" % (name, ", ".join(places.get(name, ["none"])),
                                             ", ".join(forms),
                                             " / ".join(cell(m) for m in sorted(messages))))
    print()

    # Where the main thread's time went. Under simulated throttling (mobile)
    # the two breakdowns are what Lighthouse observed times the processor's
    # slowdown. The list of long stretches of main-thread work comes from its
    # simulation of the page's load, as the Total Blocking Time does: there
    # each stretch lasts the slowdown times what was observed, or half as
    # much when it laid the page out.
    print("Main thread, by kind of work (ms; mobile simulated %gx slower):"
          % first["configSettings"]["throttling"]["cpuSlowdownMultiplier"])
    print()
    print("| work | mobile | desktop |")
    print("|---|---|---|")
    groups = {}
    for form in FORMS:
        for item in reports[form]["audits"]["mainthread-work-breakdown"]["details"]["items"]:
            groups.setdefault(item["groupLabel"], {})[form] = item["duration"]
    for label, durations in sorted(groups.items(), key=lambda entry: -entry[1].get("mobile", 0)):
        print("| %s | %s |" % (label, " | ".join("%.0f" % durations.get(form, 0)
                                                   for form in FORMS)))
    print("| total | %s |" % " | ".join(
        "%.0f" % reports[form]["audits"]["mainthread-work-breakdown"]["numericValue"]
        for form in FORMS))
    print()
    print("By script (ms):")
    print()
    print("| script | form factor | total | script evaluation | script parsing & compilation |")
    print("|---|---|---|---|---|")
    for form in FORMS:
        for item in reports[form]["audits"]["bootup-time"]["details"]["items"]:
            print("| %s | %s | %.0f | %.0f | %.0f |" % (item["url"], form, item["total"],
                                                        item["scripting"],
                                                        item["scriptParseCompile"]))
    print()
    print("Long tasks (ms after navigation start, on Lighthouse's simulated timeline):")
    print()
    print("| form factor | start | duration | attributed to |")
    print("|---|---|---|---|")
    for form in FORMS:
        for item in sorted(reports[form]["audits"]["long-tasks"]["details"].get("items", []),
                           key=lambda item: item["startTime"]):
            print("| %s | %.0f | %.0f | %s |" % (form, item["startTime"], item["duration"],
                                                 item["url"]))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
