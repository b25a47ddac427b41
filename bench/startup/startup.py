#!/usr/bin/env python3
"""Times start-up: from launch to the first frame on screen, morvi-comic against a plain Qt Quick
Controls window, run after run in turn (so load on the machine falls on both alike), and prints
the medians. Signed out: the first frame, and the first frame of the sign-in screen. Signed in (a
session stored once by bench_startup_sign_in): the first frame, and the first frame of the main
interface. Run through bench/startup/run.sh."""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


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
            "MORVI_SHARE_HOST": "https://share.morvi.invalid",
            "QT_QPA_PLATFORM": "offscreen",
        })
        signed_out = dict(env, MORVI_KEYCHAIN_SERVICE="morvi.bench.signed-out")
        signed_in = dict(env, MORVI_KEYCHAIN_SERVICE="morvi.bench.signed-in")
        subprocess.run([os.path.join(args.bench, "bench_startup_sign_in"), "demo", "demo-password"],
                       env=signed_in, check=True)

        app = os.path.join(args.bin, "morvi-comic-probe")
        runs = {
            "plain window": ([os.path.join(args.bench, "bench_startup_plain")], env, "window-shown"),
            "signed out, first frame": ([app, "--smoke-test"], signed_out, "window-shown"),
            "signed out, sign-in screen": ([app, "--first-screen"], signed_out, "screen-shown"),
            "signed in, first frame": ([app, "--smoke-test"], signed_in, "window-shown"),
            "signed in, main interface": ([app, "--first-screen"], signed_in, "screen-shown"),
        }
        for command, run_env, expected in runs.values():  # one unmeasured run each: warm caches
            first_line(command, run_env, expected)
        times = {name: [] for name in runs}
        for _ in range(args.rounds):
            for name, (command, run_env, expected) in runs.items():
                times[name].append(first_line(command, run_env, expected))
    finally:
        service.terminate()
        service.wait()

    plain = statistics.median(times["plain window"])
    print("median of %d interleaved runs, launch to first frame (offscreen):" % args.rounds)
    for name, values in times.items():
        median = statistics.median(values)
        print("  %-28s %7.1f ms  %5.2fx  (%.1f..%.1f ms)" % (
            name, median * 1000, median / plain, min(values) * 1000, max(values) * 1000))
    return 0


if __name__ == "__main__":
    sys.exit(main())
