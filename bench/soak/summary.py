#!/usr/bin/env python3
"""Summarises a soak log (bench/soak/run.sh): resident size signed in, at loops 10, 25, 50, 75 and
the last, after each idle pause, and the growth per loop after warm-up (the first 10 loops), as a
least-squares slope over every loop from there, pauses included, and from end to end; then, from
the app's own log beside it, how often memory was given back, how long that took and how often
the window's renderer was built anew."""
import os
import re
import statistics
import sys

WARM_UP = 10


def main(path):
    signed_in = None
    loops = {}
    idles = []
    pages_read = {}
    stalls = []
    stuck = 0
    counts = {}
    for line in open(path, encoding="utf-8", errors="replace"):
        rss = re.search(r"rss_mb=([0-9.]+)", line)
        if line.startswith("soak signed-in") and rss:
            signed_in = float(rss.group(1))
        elif (m := re.match(r"soak loop (\d+) seconds=([0-9.]+) pages=(\d+)", line)) and rss:
            loops[int(m.group(1))] = (float(rss.group(1)), float(m.group(2)))
            pages_read[int(m.group(1))] = int(m.group(3))
            if stall := re.search(r"gui_stall_ms=(\d+)", line):
                stalls.append(int(stall.group(1)))
            if tree := re.search(r"items=(\d+) objects=(\d+)", line):
                counts[int(m.group(1))] = (int(tree.group(1)), int(tree.group(2)))
        elif (m := re.match(r"soak idle (\d+) s after loop (\d+)", line)) and rss:
            idles.append((int(m.group(2)), float(rss.group(1))))
        elif re.match(r"soak loop \d+ stuck", line):
            stuck += 1
    if signed_in is None or not loops:
        print("soak summary: no figures in %s" % path)
        return 1
    last = max(loops)
    print("soak summary (%s)" % path)
    print("| point | RSS MB | × signed in |")
    print("|---|---|---|")
    print("| signed in | %.1f | 1.00 |" % signed_in)
    for n in sorted({10, 25, 50, 75, 100, last}):
        if n in loops:
            print("| loop %d | %.1f | %.2f |" % (n, loops[n][0], loops[n][0] / signed_in))
    for after, rss in idles:
        print("| after the idle pause at loop %d | %.1f | %.2f |" % (after, rss, rss / signed_in))
    tail = [(n, loops[n][0]) for n in sorted(loops) if n >= WARM_UP]
    if len(tail) >= 2:
        mean_x = sum(n for n, _ in tail) / len(tail)
        mean_y = sum(r for _, r in tail) / len(tail)
        slope = sum((n - mean_x) * (r - mean_y) for n, r in tail) / sum((n - mean_x) ** 2 for n, _ in tail)
        ends = (tail[-1][1] - tail[0][1]) / (tail[-1][0] - tail[0][0])
        print("slope after loop %d: %.3f MB/loop (least squares), %.3f MB/loop (loop %d to %d)"
              % (WARM_UP, slope, ends, tail[0][0], tail[-1][0]))
    seconds = [s for _, s in loops.values()]
    pages = [p for p in pages_read.values()]
    print("loops: %d, %.1f s a loop on average, %.1f pages read a loop on average, %d stuck and restarted from home"
          % (len(loops), sum(seconds) / len(seconds), sum(pages) / max(1, len(pages)), stuck))
    if counts:
        first = min((n for n in counts if n >= WARM_UP), default=min(counts))
        print("items / objects in the window at loop %d: %d / %d; at loop %d: %d / %d"
              % (first, *counts[first], max(counts), *counts[max(counts)]))
    if stalls:
        print("longest GUI-thread stall in a loop: %d ms median, %d ms longest" % (statistics.median(stalls), max(stalls)))
    releases = {}
    renderers = 0
    if os.path.exists(path + ".app"):
        for line in open(path + ".app", encoding="utf-8", errors="replace"):
            if m := re.search(r"released after a (\w+) in ([0-9.]+) ms", line):
                releases.setdefault(m.group(1), []).append(float(m.group(2)))
            elif "renderer released" in line:
                renderers += 1
    for after, times in sorted(releases.items()):
        print("given back after a %s: %d times, %.2f ms median, %.2f ms longest (on a worker)"
              % (after, len(times), statistics.median(times), max(times)))
    if releases:
        print("scene-graph renderer built anew after a pause: %d times" % renderers)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
