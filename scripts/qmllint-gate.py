#!/usr/bin/env python3
"""Runs qmllint over every QML module of a build and fails on any warning not in the baseline.

The build's own `all_qmllint_json` target runs qmllint with each module's import paths and writes
one JSON report per module; this script reads them. A file may hold at most as many warnings as
tests/qmllint/baseline.txt allows it (a file not listed: none). Fewer is fine; `--update` writes the
new, lower counts.

  python3 scripts/qmllint-gate.py --build build            # check
  python3 scripts/qmllint-gate.py --build build --kinds    # counts by kind of warning
  python3 scripts/qmllint-gate.py --build build --update   # rewrite the baseline
"""
import argparse
import collections
import glob
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BASELINE = os.path.join(ROOT, "tests", "qmllint", "baseline.txt")


def kind(message):
    """The warning without its names and numbers, so warnings of one kind count together."""
    text = re.sub(r'"[^"]*"', '"…"', message.splitlines()[0])
    text = re.sub(r"\b\d+\b", "N", text)
    return text


CATEGORIES = (
    ("type not resolved", ("is used but it is not resolved", "was not found. Did you add all import paths",
                           "not found. This is likely due to a missing dependency", "No type found for property",
                           "Warnings occurred while importing", "Failed to import")),
    ("unknown property", ("Binding assigned to", "not found on type", "unknown grouped property",
                          "Could not find property", "does not have a property")),
    ("unqualified access", ("Unqualified access",)),
    ("signal handler", ("no matching signal found for handler", "is not declared", "injection")),
    ("required property", ("required property",)),
    ("id on a deferred property", ("Cannot defer property assignment",)),
)


def category(message):
    for name, needles in CATEGORIES:
        if any(n in message for n in needles):
            return name
    return "other"


def source_path(linted):
    """The linted file relative to the source root (qmllint reads the sources themselves)."""
    return os.path.relpath(os.path.realpath(linted), ROOT)


def lint(build, run):
    if run:
        for old in glob.glob(os.path.join(build, "*_qmllint.json")):
            os.remove(old)
        # qmllint exits non-zero on a warning; -k 0 lets every module's report be written.
        subprocess.run(["cmake", "--build", build, "--target", "all_qmllint_json", "--", "-k", "0"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    reports = sorted(glob.glob(os.path.join(build, "*_qmllint.json")))
    if not reports:
        sys.exit("qmllint-gate: no qmllint reports in %s (is it a configured build?)" % build)
    warnings = collections.defaultdict(list)
    for report in reports:
        with open(report, encoding="utf-8") as f:
            data = json.load(f)
        for entry in data.get("files", []):
            path = source_path(entry["filename"])
            for w in entry.get("warnings", []):
                if w.get("type") in ("warning", "critical"):
                    warnings[path].append(w)
            warnings.setdefault(path, [])
    return warnings


def read_baseline():
    counts = {}
    if os.path.exists(BASELINE):
        with open(BASELINE, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    path, count = line.rsplit(None, 1)
                    counts[path] = int(count)
    return counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--kinds", action="store_true")
    parser.add_argument("--no-build", action="store_true", help="read the reports of the last run")
    args = parser.parse_args()
    warnings = lint(os.path.abspath(args.build), not args.no_build)
    total = sum(len(w) for w in warnings.values())

    if args.kinds:
        every = [w["message"] for ws in warnings.values() for w in ws]
        for text, n in collections.Counter(category(m) for m in every).most_common():
            print("%6d  %s" % (n, text))
        print("by message:")
        for text, n in collections.Counter(kind(m) for m in every).most_common():
            print("%6d  %s" % (n, text))
        print("%6d  in all, over %d files" % (total, len(warnings)))
        return 0

    if args.update:
        with open(BASELINE, "w", encoding="utf-8") as f:
            f.write("# qmllint warnings each QML file may still have (scripts/qmllint-gate.py --update).\n")
            for path in sorted(warnings):
                if warnings[path]:
                    f.write("%s %d\n" % (path, len(warnings[path])))
        print("qmllint-gate: baseline written, %d warnings" % total)
        return 0

    allowed = read_baseline()
    failed = False
    for path in sorted(warnings):
        found, limit = len(warnings[path]), allowed.get(path, 0)
        if found > limit:
            failed = True
            print("%s: %d qmllint warnings, %d allowed:" % (path, found, limit))
            for w in warnings[path]:
                print("  %s:%s:%s: %s" % (path, w.get("line"), w.get("column"), w["message"].splitlines()[0]))
    lower = [p for p in allowed if len(warnings.get(p, [])) < allowed[p]]
    if lower:
        print("qmllint-gate: %d files have fewer warnings than allowed; "
              "lower the baseline with --update" % len(lower))
    print("qmllint-gate: %d warnings over %d files" % (total, len(warnings)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
