#!/usr/bin/env python3
"""Times start-up: from launch to the first frame with real content on screen, morvi-comic against a
plain Qt Quick Controls window of the same size showing a comparable form, and prints the medians
with their ratio to the plain window. Every round runs each case once, in an order that rotates
from round to round, so that load on the machine falls on all alike; the load average is printed
beside the figures. Signed out: the first frame of the sign-in form. Signed in (a session stored
once by bench_startup_sign_in): the first frame of the main interface (home's header and its
placeholders). The first frame of all (the start-up indicator) is reported too, for what it
shows. Run through bench/startup/run.sh."""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def window_size(command, env):
    """The app's window size, as its smoke test reports it: "WIDTHxHEIGHT"."""
    out = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         timeout=60).stdout
    for line in out.splitlines():
        if line.startswith("window "):
            return line.split()[1].split("+")[0]
    sys.exit("%s reported no window size" % command[0])


def first_line(command, env, expected):
    """Seconds from launch until the program printed `expected`."""
    start = time.perf_counter()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in proc.stdout:
        if line.strip() == expected:
            elapsed = time.perf_counter() - start
            proc.wait(timeout=30)
            return elapsed
    proc.wait()
    sys.exit("%s never printed %s (exit %s)" % (command[0], expected, proc.returncode))


def app_mmap_threshold():
    """The fixed mmap threshold the app's main() sets, read from where the app defines it."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Morvi_Comic", "AppLaunch.h")
    with open(header) as f:
        found = re.search(r"allocatorMmapThresholdBytes = (\d+) \* 1024;", f.read())
    if not found:
        sys.exit("no allocatorMmapThresholdBytes in %s" % header)
    return int(found.group(1)) * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="morvi-startup-")
    config_path = os.path.join(scratch, "service.json")
    with open(config_path, "w") as out:
        service = subprocess.Popen([os.path.join(args.bin, "morvi-service"), "--port", "0",
                                    "--demo-user", "demo:demo-password", "--print-config"],
                                   stdout=out, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.getsize(config_path) > 0:
                break
            time.sleep(0.05)
        with open(config_path) as f:
            config = json.loads(f.readline())
        env = dict(os.environ)
        env.update({
            "MORVI_CONFIG": os.path.join(scratch, "none.json"),
            "MORVI_API_BASE_URL": config["baseUrl"],
            "MORVI_API_KEY": config["apiKey"],
            "MORVI_SIGNING_KEY_HEX": config["signingKeyHex"],
            "MORVI_AD_HOST": config["adHost"],
            "MORVI_CA_FILE": config["caFile"],
            "MORVI_SHARE_HOST": "https://share.morvi.invalid",
            "QT_QPA_PLATFORM": "offscreen",
        })
        # Each case keeps its own settings as well as its own secrets: signing in leaves a mark in
        # the settings that a signed-out start must not find.
        # The app starts with its allocator set as its own main() sets it; the probe starts the app
        # from a main() of its own, so the same threshold comes in through glibc's tunables.
        app_env = dict(env, GLIBC_TUNABLES="glibc.malloc.mmap_threshold=%d" % app_mmap_threshold())
        signed_out = dict(app_env, MORVI_KEYCHAIN_SERVICE="morvi.bench.signed-out",
                          XDG_CONFIG_HOME=os.path.join(scratch, "signed-out"))
        signed_in = dict(app_env, MORVI_KEYCHAIN_SERVICE="morvi.bench.signed-in",
                         XDG_CONFIG_HOME=os.path.join(scratch, "signed-in"))
        subprocess.run([os.path.join(args.bench, "bench_startup_sign_in"), "demo", "demo-password"],
                       env=signed_in, check=True)

        app = os.path.join(args.bin, "morvi-comic-probe")
        size = window_size([app, "--smoke-test"], signed_out)
        plain_window = [os.path.join(args.bench, "bench_startup_plain"), "--size", size]
        runs = {
            "plain window, form": (plain_window, env, "screen-shown"),
            "signed out, sign-in form": ([app, "--first-screen"], signed_out, "screen-shown"),
            "signed in, main interface": ([app, "--first-screen"], signed_in, "screen-shown"),
            "signed out, first frame": ([app, "--smoke-test"], signed_out, "window-shown"),
            "signed in, first frame": ([app, "--smoke-test"], signed_in, "window-shown"),
        }
        goals = {"signed out, sign-in form": 1.2, "signed in, main interface": 1.5}
        for command, run_env, expected in runs.values():  # one unmeasured run each: warm caches
            first_line(command, run_env, expected)
        times = {name: [] for name in runs}
        ratios = {name: [] for name in runs}
        names = list(runs)
        load_before = load_average()
        for round_index in range(args.rounds):
            shift = round_index % len(names)
            this_round = {}
            for name in names[shift:] + names[:shift]:
                command, run_env, expected = runs[name]
                this_round[name] = first_line(command, run_env, expected)
                times[name].append(this_round[name])
            for name in names:
                ratios[name].append(this_round[name] / this_round["plain window, form"])
    finally:
        service.terminate()
        service.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    plain = statistics.median(times["plain window, form"])
    print("median of %d rounds in rotating order, launch to the first frame showing it (offscreen, window %s); "
          "load average before %s, after %s:" % (args.rounds, size, load_before, load_average()))
    for name, values in times.items():
        median = statistics.median(values)
        goal = " (goal <= %.1fx)" % goals[name] if name in goals else ""
        print("  %-28s %7.1f ms  %5.2fx, per round %5.2fx (%.2f..%.2f)  (%.1f..%.1f ms)%s" % (
            name, median * 1000, median / plain, statistics.median(ratios[name]), min(ratios[name]),
            max(ratios[name]), min(values) * 1000, max(values) * 1000, goal))
    return 0


if __name__ == "__main__":
    sys.exit(main())
