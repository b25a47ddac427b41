#!/usr/bin/env python3
"""The soak summary on made-up logs whose right figures are known: a sawtooth run cut back by
pauses, and a long run without pauses whose growth sits in the threads' arenas."""
import os
import subprocess
import sys
import tempfile
import unittest

SUMMARY = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "bench", "soak", "summary.py")


def allocator(n, thread_used, thread_free, heaps_rss):
    held = thread_used + thread_free
    return ("soak allocator after loop %d threads=38 arenas=39 main_arena_mb=20.0/4.0 thread_arenas_mb=%.1f/%.1f "
            "mapped_blocks_mb=25.0 rss_brk_mb=18.0 rss_arena_heaps_mb=%.1f rss_other_anon_mb=24.0"
            % (n, held, thread_free, heaps_rss))


def loop(n, rss, givebacks=0):
    return "soak loop %d seconds=15.0 pages=20 rss_mb=%.1f anon_mb=1.0 load=2.5 pause_givebacks=%d" % (n, rss, givebacks)


class SoakSummary(unittest.TestCase):
    def summarise(self, lines, app_lines=None):
        with tempfile.TemporaryDirectory() as scratch:
            log = os.path.join(scratch, "soak.log")
            with open(log, "w") as out:
                out.write("\n".join(lines) + "\n")
            if app_lines is not None:
                with open(log + ".app", "w") as out:
                    out.write("\n".join(app_lines) + "\n")
            result = subprocess.run([sys.executable, SUMMARY, log], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_each_stretch_between_pauses_has_its_own_slope(self):
        # Climbs 1 MB a loop and falls back at every pause: across the run the fit would read
        # near zero, within each stretch it is the climb.
        lines = ["soak signed-in rss_mb=200.0"]
        for n in range(1, 31):
            lines.append(loop(n, 300.0 + (n - 1) % 10))
            if n in (10, 20):
                # The second pause gives nothing back: the summary must say so.
                lines.append("soak idle 30 s after loop %d rss_mb=%.1f pause_givebacks=%d"
                             % (n, 298.0 + n / 10 - 1, 1 if n == 10 else 0))
        app = ["morvi.memory: released after a pause in 10.00 ms", "morvi.memory: released after a pause in 30.00 ms"]
        app += ["morvi.memory: released after a screen in 5.00 ms"] * 3
        out = self.summarise(lines, app)
        self.assertIn("stretch loops 11-20: 1.000 MB/loop", out)
        self.assertIn("stretch loops 21-30: 1.000 MB/loop", out)
        self.assertIn("after each pause against the first pause's 298.0 MB: loop 20 +1.0", out)
        self.assertIn("give-backs at a pause: 2; after a closed screen: 3", out)
        self.assertIn("give-backs in the scheduled pauses: 1 of 2 pauses gave back", out)
        self.assertIn("give-backs at a pause within loops: 0", out)
        self.assertNotIn("no pauses", out)

    def test_a_run_without_pauses_reports_its_late_growth_and_where_it_sits(self):
        lines = ["soak signed-in rss_mb=200.0"]
        for n in range(1, 201):
            rss = 250.0 + 0.5 * n if n < 100 else 300.0 + (n - 100) * 0.02
            # A screen slow enough to load that the app saw a pause within loop 150.
            lines.append(loop(n, rss, 1 if n == 150 else 0))
            lines.append(allocator(n, 60.0 + max(0, n - 100) * 0.03, 10.0 + max(0, n - 100) * 0.01,
                                   70.0 + max(0, n - 100) * 0.04))
        out = self.summarise(lines)
        self.assertIn("no pauses: loops 100-200: 0.020 MB/loop (least squares), grew 2.0 MB (300.0 -> 302.0)", out)
        self.assertIn("| loop 200 | 38 | 39 | 20.0/4.0 | 74.0/11.0 | 25.0 | 18.0 / 74.0 / 24.0 |", out)
        self.assertIn("allocator loops 100-200: in use in the thread arenas +3.0 MB, free held there +1.0 MB; "
                      "in use in the main arena +0.0 MB; resident arena heaps +4.0 MB, other anonymous +0.0 MB", out)
        self.assertIn("give-backs at a pause within loops: 1 (in loops 150)", out)
        # Without the app's log the give-backs are not known, which is not the same as none.
        self.assertIn("give-backs: unknown", out)
        self.assertNotIn("give-backs at a pause: 0", out)


if __name__ == "__main__":
    unittest.main()
