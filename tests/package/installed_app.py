#!/usr/bin/python3
# The app unpacked from its Debian package, as a reader meets it: signs in on the sign-in screen,
# lands on Home with the comics of the feed, every name in the reader's language. Then, with the
# app still running, what it has mapped into memory: the fonts the typography names come from the
# system, and no file of the build tree or the source tree is open.
#   installed_app.py <app pid> <language>   (run by tests/screenreader/run.sh)
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screenreader"))
import ears as bus  # noqa: E402

APP_PID = int(sys.argv[1])
LANGUAGE = sys.argv[2] if len(sys.argv) > 2 else "en"
RUN_LIMIT = float(os.environ.get("MORVI_TEST_TIMEOUT") or 180)
ears = bus.Ears(APP_PID, LANGUAGE)
said = ears.said
failures = []


def by_name(role, english):
    names = said(english)
    return bus.find(lambda n: bus.role_name(n) == role and n.name in names)


def is_comic(name):
    """A comic's card, named "<title> by <authors>" in the reader's language."""
    return any(re.fullmatch(re.escape(p).replace("%1", ".+").replace("%2", ".*"), name or "", re.S)
               for p in said("%1 by %2"))


def visit():
    yield from bus.fill_sign_in(ears)
    bus.key(bus.KEY_RETURN)
    yield "signed in: Home", lambda: by_name("heading", "Home")
    yield "the feed's comics on Home", lambda: bus.find(
        lambda n: bus.role_name(n) == "push button" and is_comic(n.name))


bus.run(APP_PID, visit(), failures, 60.0, max(int(RUN_LIMIT) - 10, 30))

with open(f"/proc/{APP_PID}/maps") as maps:
    mapped = {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6}
fonts = [path for path in mapped if "/fonts/" in path]
for family, pattern in (("Inter", r"/Inter[^/]*\.(otf|ttf)$"), ("Noto Sans CJK", r"/NotoSansCJK[^/]*\.tt[cf]$")):
    if not any(re.search(pattern, path) for path in fonts):
        failures.append(f"no {family} font is loaded (fonts mapped: {sorted(fonts)})")
for tree in filter(None, (os.environ.get("MORVI_BUILD_DIR"), os.environ.get("MORVI_ROOT"))):
    tree = os.path.realpath(tree) + "/"
    inside = sorted(path for path in mapped if os.path.realpath(path).startswith(tree))
    if inside:
        failures.append(f"the installed app has files of {tree} open: {inside}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
