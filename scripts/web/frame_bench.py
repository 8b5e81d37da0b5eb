#!/usr/bin/env python3
"""How the web build runs in headless Chromium: navigation to the first frame, then level 1 of the
demo game played for a while, measured frame by frame. A measurement, not a test: it prints
figures and never fails on them.

    python3 scripts/web/frame_bench.py SITE [--runs 3] [--seconds 10] [--cores 0,1] [--settle 1] [--profile]

SITE is what scripts/web/build-web.sh wrote (build-web/site). Each run starts a fresh Chromium
(SwiftShader's WebGL, as the browser test has it) kept on the given processors with taskset, so
that the browser, its GPU process and its renderer share them, and left --settle seconds on its
blank tab before the navigation: a player's browser is already running, while a browser navigated
the moment it starts is still starting its GPU process (SwiftShader's set-up) beside the page, which
puts 150-250 ms of the browser's own start into the page's (--settle 0 measures that case).
Per run it prints:
  first frame       milliseconds from navigation to the program's first frame, with the steps
                    before it (the page's own marks: the program fetched, compiled, running)
  fps               display frames per second over each whole second of play (min/median/max)
  interval          the frame interval's median, 99th percentile and worst, in milliseconds
  busy              the page's main thread's busy time per frame (DevTools' TaskDuration over the
                    frames the program drew), and its share of the wall time
With --profile a further pass samples the main thread with DevTools' profiler and prints the
functions that took most of its busy time (the sampling slows the page: no frame figures then).
The last lines give min/median/max over the runs and the load average before and after.
"""

import argparse
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, serve  # noqa: E402
from web_test import PLAYING, STARTED, STATE, main_thread_seconds, start_level_one  # noqa: E402

# Collects the timestamp of every display frame until stopped.
PROBE = """
(function () {
  var p = window.frameProbe = {times: [], stop: false};
  function tick(ts) { p.times.push(ts); if (!p.stop) requestAnimationFrame(tick); }
  requestAnimationFrame(tick);
})()
"""

# The page's steps before the first frame, in milliseconds from navigation.
STEPS = """
(function () {
  var out = {};
  performance.getEntriesByType('resource').forEach(function (e) {
    var name = e.name.split('/').pop().split('?')[0];
    if (name.indexOf('lumbrel.') == 0) out[name + ' loaded'] = e.responseEnd;
  });
  performance.getEntriesByType('mark').forEach(function (m) {
    if (m.name.indexOf('lumbrel-') == 0) out[m.name.substring(8)] = m.startTime;
  });
  out['first frame'] = Module.lumbrel.firstFrame;
  return out;
})()
"""


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def walk(browser, seconds):
    """Level 1 played for about `seconds`: walking right and back, a jump now and then."""
    end = time.monotonic() + seconds
    keys = ("ArrowRight", "ArrowLeft")
    k = 0
    while time.monotonic() < end:
        key = keys[k % 2]
        browser.key_down(key)
        hold_end = min(end, time.monotonic() + 2.0)
        while time.monotonic() < hold_end:
            time.sleep(0.4)
            browser.press("ArrowUp", hold_ms=80)
        browser.key_up(key)
        k += 1


def play(browser, seconds):
    browser.call("Performance.enable", {"timeDomain": "timeTicks"})
    browser.evaluate(PROBE)
    frames0 = browser.evaluate(STATE + ".frames")
    busy0 = main_thread_seconds(browser)
    walk(browser, seconds)
    busy1 = main_thread_seconds(browser)
    frames1 = browser.evaluate(STATE + ".frames")
    times = browser.evaluate("frameProbe.stop = true, frameProbe.times")
    intervals = [b - a for a, b in zip(times, times[1:])]
    start = times[0]
    whole = int((times[-1] - start) // 1000)
    fps = [sum(1 for t in times if start + 1000 * k <= t < start + 1000 * (k + 1)) for k in range(whole)]
    drawn = frames1 - frames0
    wall = (times[-1] - start) / 1000
    return {
        "fps": fps,
        "interval": intervals,
        "busy_ms": (busy1 - busy0) * 1000 / max(1, drawn),
        "busy_share": (busy1 - busy0) / wall if wall > 0 else 0,
        "drawn": drawn,
        "shown": len(times),
    }


def profile(browser, seconds):
    """The main thread's busy samples by function: [(share, name)], busiest first."""
    browser.call("Profiler.enable")
    browser.call("Profiler.setSamplingInterval", {"interval": 250})
    browser.call("Profiler.start")
    walk(browser, seconds)
    result = browser.call("Profiler.stop", timeout=60)["profile"]
    parent = {}
    for node in result["nodes"]:
        for child in node.get("children", []):
            parent[child] = node
    hits = {}
    for node in result["nodes"]:
        # A function with the callers that reached it, nearest first (three of them).
        names = []
        at = node
        while at and len(names) < 4:
            names.append(at["callFrame"]["functionName"] or "(anonymous)")
            at = parent.get(at["id"])
        name = names[0] if names[0].startswith("(") else " < ".join(names)
        hits[name] = hits.get(name, 0) + node.get("hitCount", 0)
    busy = sum(v for k, v in hits.items() if k != "(idle)")
    return sorted(((v / max(1, busy), k) for k, v in hits.items() if k != "(idle)"), reverse=True)


def spread(values):
    return "%.1f / %.1f / %.1f" % (min(values), statistics.median(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("site")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--cores", default="0,1", help="processors for taskset; empty for any")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds the fresh browser is left to finish starting before the navigation")
    parser.add_argument("--profile", action="store_true")
    args = parser.parse_args()
    prefix = ("taskset", "-c", args.cores) if args.cores else ()
    print("frame-bench: load average before %.2f %.2f %.2f" % os.getloadavg())
    print("frame-bench: each browser left %.1f s to start before the navigation" % args.settle)
    summary = {"first frame (ms)": [], "median fps": [], "worst second (fps)": [], "p99 interval (ms)": [],
               "worst interval (ms)": [], "busy per frame (ms)": [], "busy share (%)": []}
    with serve(os.path.abspath(args.site)) as server:
        for run in range(1, args.runs + 1):
            with Browser(prefix=prefix) as browser:
                time.sleep(args.settle)
                browser.load(server.url, STARTED)
                steps = browser.evaluate(STEPS)
                first = steps["first frame"]
                print("run %d: first frame %.0f ms (%s)" % (run, first, ", ".join(
                    "%s %.0f" % (k, v) for k, v in sorted(steps.items(), key=lambda kv: kv[1]))))
                start_level_one(browser)
                if browser.evaluate(STATE + ".screen") != PLAYING:
                    print("run %d: level 1 did not start" % run)
                    continue
                m = play(browser, args.seconds)
                iv = m["interval"]
                print("run %d: fps %s over %d s; interval median %.2f p99 %.2f worst %.2f ms; busy %.2f ms a "
                      "frame (%.0f %% of the time); %d frames drawn, %d shown" % (
                          run, spread(m["fps"]), len(m["fps"]), statistics.median(iv), percentile(iv, 0.99),
                          max(iv), m["busy_ms"], m["busy_share"] * 100, m["drawn"], m["shown"]))
                summary["first frame (ms)"].append(first)
                summary["median fps"].append(statistics.median(m["fps"]))
                summary["worst second (fps)"].append(min(m["fps"]))
                summary["p99 interval (ms)"].append(percentile(iv, 0.99))
                summary["worst interval (ms)"].append(max(iv))
                summary["busy per frame (ms)"].append(m["busy_ms"])
                summary["busy share (%)"].append(m["busy_share"] * 100)
                if args.profile:
                    top = profile(browser, args.seconds)
                    print("run %d: the main thread's busy time by function (with its callers):" % run)
                    for share, name in top[:12]:
                        print("    %5.1f %%  %s" % (share * 100, name))
    for name, values in summary.items():
        if values:
            print("measure  %s, min / median / max of %d: %s" % (name, len(values), spread(values)))
    print("frame-bench: load average after %.2f %.2f %.2f" % os.getloadavg())
    return 0


if __name__ == "__main__":
    sys.exit(main())
