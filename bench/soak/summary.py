#!/usr/bin/env python3
"""Summarises a soak log (bench/soak/run.sh): resident size signed in, at loops 10, 25, 50, 75, 100,
150 and the last, and after each idle pause; the growth per loop within each stretch between pauses
(a least-squares slope over that stretch alone, after a warm-up of 10 loops in the first), so pauses
that cut the size back cannot hide a climb; for a run without pauses, the slope and the growth over
loops 100 to the last; after each pause, how far the size is from the first pause's; the machine's
load beside the figures; then, from the app's own log beside it, how often memory was given back and
how long that took."""
import os
import re
import statistics
import sys

WARM_UP = 10


def slope(points):
    """Least-squares MB per loop over (loop, MB) points; None for fewer than 3."""
    if len(points) < 3:
        return None
    mean_x = sum(n for n, _ in points) / len(points)
    mean_y = sum(r for _, r in points) / len(points)
    return sum((n - mean_x) * (r - mean_y) for n, r in points) / sum((n - mean_x) ** 2 for n, _ in points)


def main(path):
    signed_in = None
    loops = {}
    idles = []
    pages_read = {}
    stalls = []
    stuck = 0
    counts = {}
    caches = {}
    loads = []
    allocator = {}
    givebacks_in_loops = []
    givebacks_in_idles = []
    peaks = {}
    counted = False
    for line in open(path, encoding="utf-8", errors="replace"):
        rss = re.search(r"rss_mb=([0-9.]+)", line)
        if load := re.search(r"load=([0-9.]+)", line):
            loads.append(float(load.group(1)))
        if line.startswith("soak signed-in") and rss:
            signed_in = float(rss.group(1))
        elif (m := re.match(r"soak loop (\d+) seconds=([0-9.]+) pages=(\d+)", line)) and rss:
            n = int(m.group(1))
            loops[n] = (float(rss.group(1)), float(m.group(2)))
            pages_read[n] = int(m.group(3))
            if peak := re.search(r"peak_mb=([0-9.]+)", line):
                peaks[n] = float(peak.group(1))
            if stall := re.search(r"gui_stall_ms=(\d+)", line):
                stalls.append(int(stall.group(1)))
            if given := re.search(r"pause_givebacks=(\d+)", line):
                counted = True
                givebacks_in_loops.extend([n] * int(given.group(1)))
            if tree := re.search(r"items=(\d+) objects=(\d+)", line):
                counts[n] = (int(tree.group(1)), int(tree.group(2)))
            if held := re.search(r"heap_used_mb=([0-9.]+) heap_free_mb=([0-9.]+).*pictures_mb=([0-9.]+) pages_mb=([0-9.]+)", line):
                caches[n] = tuple(float(held.group(i)) for i in range(1, 5))
        elif (m := re.match(r"soak idle (\d+) s after loop (\d+)", line)) and rss:
            idles.append((int(m.group(2)), float(rss.group(1))))
            if given := re.search(r"pause_givebacks=(\d+)", line):
                givebacks_in_idles.append(int(given.group(1)))
        elif (m := re.match(r"soak allocator after loop (\d+) (.*)", line)):
            allocator[int(m.group(1))] = dict(re.findall(r"(\w+)=([0-9./]+)", m.group(2)))
        elif re.match(r"soak loop \d+ stuck", line):
            stuck += 1
    if signed_in is None or not loops:
        print("soak summary: no figures in %s" % path)
        return 1
    last = max(loops)
    print("soak summary (%s)" % path)
    if loads:
        print("machine load (1-minute average, sampled each loop): median %.1f, %.1f to %.1f"
              % (statistics.median(loads), min(loads), max(loads)))
    print("| point | RSS MB | × signed in |")
    print("|---|---|---|")
    print("| signed in | %.1f | 1.00 |" % signed_in)
    for n in sorted({10, 25, 50, 75, 100, 150, last}):
        if n in loops:
            print("| loop %d | %.1f | %.2f |" % (n, loops[n][0], loops[n][0] / signed_in))
    for after, rss in idles:
        print("| after the idle pause at loop %d | %.1f | %.2f |" % (after, rss, rss / signed_in))
    if peaks:
        # The figure above is taken after a loop, once a tab switch has trimmed the allocator; the
        # peak within the loop is what the machine must have.
        print("| loop | RSS MB after it | peak MB within it | peak - after |")
        print("|---|---|---|---|")
        for n in sorted({10, 25, 50, 75, 100, 150, last}):
            if n in loops and n in peaks:
                print("| loop %d | %.1f | %.1f | %+.1f |" % (n, loops[n][0], peaks[n], peaks[n] - loops[n][0]))
        above = [peaks[n] - loops[n][0] for n in peaks if n in loops and n >= WARM_UP]
        if above:
            print("peak within a loop above the figure after it (loops from %d): %.1f MB median, %.1f MB most; "
                  "highest peak %.1f MB" % (WARM_UP, statistics.median(above), max(above), max(peaks.values())))

    # The stretches between pauses, each on its own.
    bounds = [0] + [after for after, _ in idles] + [last]
    for start, end in zip(bounds, bounds[1:]):
        points = [(n, loops[n][0]) for n in sorted(loops) if start < n <= end and n >= WARM_UP]
        s = slope(points)
        if s is not None:
            print("stretch loops %d-%d: %.3f MB/loop (least squares), %.1f -> %.1f MB"
                  % (points[0][0], points[-1][0], s, points[0][1], points[-1][1]))
    if not idles:
        tail = [(n, loops[n][0]) for n in sorted(loops) if n >= WARM_UP]
        s = slope(tail)
        if s is not None:
            print("no pauses: slope after loop %d: %.3f MB/loop (least squares)" % (WARM_UP, s))
        late = [(n, loops[n][0]) for n in sorted(loops) if n >= 100]
        if len(late) >= 2:
            print("no pauses: loops %d-%d: %.3f MB/loop (least squares), grew %.1f MB (%.1f -> %.1f), "
                  "highest %.1f MB" % (late[0][0], late[-1][0], slope(late) or 0.0, late[-1][1] - late[0][1],
                                       late[0][1], late[-1][1], max(r for _, r in late)))
    if len(idles) >= 2:
        first = idles[0][1]
        print("after each pause against the first pause's %.1f MB: %s" % (
            first, ", ".join("loop %d %+.1f" % (after, rss - first) for after, rss in idles[1:])))

    if allocator:
        # Where the allocator's memory is: held from the system / free within, and resident.
        print("| allocator at | threads | arenas | main arena held/free MB | thread arenas held/free MB "
              "| own mappings MB | resident: main heap / arena heaps / other anonymous MB |")
        print("|---|---|---|---|---|---|---|")
        marks = sorted({n for n in (WARM_UP, 50, 100, 150, 200, max(allocator)) if n in allocator})
        for n in marks:
            a = allocator[n]
            print("| loop %d | %s | %s | %s | %s | %s | %s / %s / %s |" % (
                n, a.get("threads"), a.get("arenas"), a.get("main_arena_mb"), a.get("thread_arenas_mb"),
                a.get("mapped_blocks_mb"), a.get("rss_brk_mb"), a.get("rss_arena_heaps_mb"),
                a.get("rss_other_anon_mb")))
        if len(marks) >= 2:
            start = 100 if 100 in allocator and 100 < marks[-1] else marks[0]
            first, end = allocator[start], allocator[marks[-1]]
            held = lambda a, key: float(a[key].split("/")[0])
            free = lambda a, key: float(a[key].split("/")[1])
            used = lambda a, key: held(a, key) - free(a, key)
            print("allocator loops %d-%d: in use in the thread arenas %+.1f MB, free held there %+.1f MB; "
                  "in use in the main arena %+.1f MB; resident arena heaps %+.1f MB, other anonymous %+.1f MB" % (
                      start, marks[-1], used(end, "thread_arenas_mb") - used(first, "thread_arenas_mb"),
                      free(end, "thread_arenas_mb") - free(first, "thread_arenas_mb"),
                      used(end, "main_arena_mb") - used(first, "main_arena_mb"),
                      float(end["rss_arena_heaps_mb"]) - float(first["rss_arena_heaps_mb"]),
                      float(end["rss_other_anon_mb"]) - float(first["rss_other_anon_mb"])))

    seconds = [s for _, s in loops.values()]
    pages = [p for p in pages_read.values()]
    print("loops: %d, %.1f s a loop on average, %.1f pages read a loop on average, %d stuck and restarted from home"
          % (len(loops), sum(seconds) / len(seconds), sum(pages) / max(1, len(pages)), stuck))
    if counts:
        first = min((n for n in counts if n >= WARM_UP), default=min(counts))
        print("items / objects in the window at loop %d: %d / %d; at loop %d: %d / %d"
              % (first, *counts[first], max(counts), *counts[max(counts)]))
    if caches:
        first = min((n for n in caches if n >= WARM_UP), default=min(caches))
        for n in (first, max(caches)):
            print("loop %d: heap in use %.1f MB, free in the heap %.1f MB, picture caches %.1f + %.1f MB"
                  % (n, *caches[n]))
    if stalls:
        print("longest GUI-thread stall in a loop: %d ms median, %d ms longest" % (statistics.median(stalls), max(stalls)))
    # The give-backs by the app's own count: a scheduled pause that gave nothing back, or a run
    # without pauses that had one after all, changes what the figures above mean.
    if givebacks_in_idles:
        print("give-backs in the scheduled pauses: %d of %d pauses gave back"
              % (sum(1 for n in givebacks_in_idles if n > 0), len(givebacks_in_idles)))
    if counted:
        print("give-backs at a pause within loops: %d%s" % (
            len(givebacks_in_loops), " (in loops %s)" % ", ".join(str(n) for n in givebacks_in_loops)
            if givebacks_in_loops else ""))
    releases = {}
    if not os.path.exists(path + ".app"):
        print("give-backs: unknown (no app log %s.app beside the figures)" % path)
        return 0
    for line in open(path + ".app", encoding="utf-8", errors="replace"):
        if m := re.search(r"released after a (\w+) in ([0-9.]+) ms", line):
            releases.setdefault(m.group(1), []).append(float(m.group(2)))
    print("give-backs at a pause: %d; after a closed screen: %d"
          % (len(releases.get("pause", [])), len(releases.get("screen", []))))
    for after, times in sorted(releases.items()):
        print("given back after a %s: %d times, %.2f ms median, %.2f ms longest (on a worker)"
              % (after, len(times), statistics.median(times), max(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
