#!/usr/bin/python3
# A screen reader's visit to the profile's Theme list, then Log Out, over the real AT-SPI bus.
# The client listens as a screen reader does (focus, state, children and selection events, and for
# each it reads the source's name, role, states, parent and children) while it drives the app:
# sign in, open the profile, open the Theme list with Space, arrow through it, choose with
# Enter, then Log Out and Log Out in the confirmation.
# Fails when the app dies, when the closed Theme box does not say it can be expanded, when the box
# does not say it is expanded while its list is open and collapsed once it closes, when the open
# list does not show its three entries, when the arrows move
# through it without a focus announcement of the entry they land on, when the sign-in screen does
# not come back, or when a name is not in the app's language (the client looks every name up in the
# app's own catalogues, as a reader of that language would hear it).
import glob
import os
import sys
import time
import xml.etree.ElementTree as ElementTree

import pyatspi
from gi.repository import GLib

APP_NAME = "morvi-comic"
APP_PID = int(sys.argv[1])
LANGUAGE = sys.argv[2] if len(sys.argv) > 2 else "en"
# The run's time limit is the one the suite gives every test, MORVI_TEST_TIMEOUT when set (the
# sanitizer pass raises it for its slower build), else 180 s; the visit gives up ten seconds before
# it, so its own report is seen.
RUN_LIMIT = float(os.environ.get("MORVI_TEST_TIMEOUT") or 180)
VISIT_LIMIT = max(int(RUN_LIMIT) - 10, 30)
# A loaded machine has taken over 20 s to sign in; a slower build gets more in proportion.
STEP_TIMEOUT = 40.0 * max(1.0, RUN_LIMIT / 180)

KEY_DOWN, KEY_UP, KEY_RETURN, KEY_TAB, KEY_SPACE = 0xFF54, 0xFF52, 0xFF0D, 0xFF09, 0x20

focus_names = []
failures = []


def load_catalogue(language):
    """Every translation the app's catalogues hold for each English text, in the given language."""
    if language == "en":
        return {}
    here = os.path.dirname(os.path.abspath(__file__))
    pattern = os.path.join(here, "..", "..", "Morvi_Comic", "i18n", f"*_{language.replace('-', '_')}.ts")
    catalogue = {}
    for path in glob.glob(pattern):
        for message in ElementTree.parse(path).iter("message"):
            source, translation = message.findtext("source"), message.findtext("translation")
            if source and translation:
                catalogue.setdefault(source, set()).add(translation)
    if not catalogue:
        sys.exit(f"no catalogue for {language} under {pattern}")
    return catalogue


CATALOGUE = load_catalogue(LANGUAGE)


def said(english):
    """The names a reader of the app's language may hear for an English text; the same text may
    be in several areas' catalogues."""
    if LANGUAGE == "en":
        return {english}
    if english not in CATALOGUE:
        sys.exit(f"the {LANGUAGE} catalogues do not translate {english!r}")
    return CATALOGUE[english]


# Every name the visit looks for, checked before it starts.
for english in ("Username", "Password", "Log In", "Profile", "Theme", "System", "Light", "Dark", "Log Out"):
    said(english)


def read_like_a_screen_reader(source):
    """What Orca reads of every event's source; an object that is gone raises here."""
    source.name
    source.getRoleName()
    source.getState().getStates()
    parent = source.parent
    if parent is not None:
        parent.name
        parent.getRoleName()
        source.getIndexInParent()
    for i in range(min(source.childCount, 20)):
        child = source.getChildAtIndex(i)
        if child is not None:
            child.name
            child.getRoleName()


def on_event(event):
    try:
        if event.host_application is None or event.host_application.name != APP_NAME:
            return
        read_like_a_screen_reader(event.source)
        if event.type.startswith("focus") or (event.type == "object:state-changed:focused" and event.detail1):
            focus_names.append((event.source.getRoleName(), event.source.name))
    except Exception:
        # An object gone by the time the reader asks: a screen reader shrugs that off too.
        pass


for kind in ("focus:", "object:state-changed", "object:children-changed", "object:property-change",
             "object:selection-changed", "object:active-descendant-changed", "object:text-changed",
             "object:value-changed", "window:"):
    pyatspi.Registry.registerEventListener(on_event, kind)


def alive():
    try:
        os.kill(APP_PID, 0)
    except OSError:
        return False
    # A crashed child stays a zombie until run.sh waits for it.
    with open(f"/proc/{APP_PID}/stat") as stat:
        return stat.read().split(") ")[1][0] != "Z"


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP_NAME:
            return app
    return None


def find(predicate, root=None):
    """The first shown object under the app (breadth first) that the predicate takes."""
    root = root or application()
    queue = [root] if root is not None else []
    while queue:
        node = queue.pop(0)
        try:
            if predicate(node) and node.getState().contains(pyatspi.STATE_SHOWING):
                return node
            queue.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:
            pass
    return None


def button(name, parent_role=None):
    return find(lambda n: n.getRoleName() == "push button" and n.name in said(name)
                and (parent_role is None or (n.parent is not None and n.parent.getRoleName() == parent_role)))


def pressable(node):
    """The node once it offers its Press action (a button may be on the bus before its actions)."""
    if node is None:
        return None
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    return node if "Press" in names else None


def press(node):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    actions.doAction(names.index("Press"))


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def typed(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)


def script():
    """The steps; each yields a check that is retried until it holds or the step times out. What
    the check found comes back from the yield: a step acts on the very object its wait saw, never on
    one looked up again, which under load may already be gone or not yet shown."""
    username = yield "the sign-in screen", lambda: find(lambda n: n.getRoleName() == "text" and n.name in said("Username"))
    username.queryComponent().grabFocus()
    yield "the username field takes the focus", lambda: username.getState().contains(pyatspi.STATE_FOCUSED)
    typed("demo")
    key(KEY_TAB)
    yield "Tab moves to the password field", lambda: any(
        role == "password text" and name in said("Password") for role, name in focus_names)
    typed("demo-password")
    time.sleep(0.3)
    press((yield "the Log In button", lambda: pressable(button("Log In"))))

    press((yield "signed in: the profile button", lambda: pressable(button("Profile"))))
    theme = yield "the profile's Theme list", lambda: find(
        lambda n: n.getRoleName() == "combo box" and n.name in said("Theme"))
    yield "the closed Theme list says it can be expanded", lambda: theme.getState().contains(
        pyatspi.STATE_EXPANDABLE) and not theme.getState().contains(pyatspi.STATE_EXPANDED)
    theme.queryComponent().grabFocus()
    yield "the Theme list takes the focus", lambda: any(
        role == "combo box" and name in said("Theme") for role, name in focus_names)
    key(KEY_SPACE)

    def entries():
        shown = find(lambda n: n.getRoleName() == "list" and n.name in said("Theme"))
        if shown is None:
            return None
        items = [shown.getChildAtIndex(i) for i in range(shown.childCount)]
        names = [i.name for i in items if i is not None and i.getRoleName() == "list item"]
        return names if len(names) == 3 else None
    shown = yield "the open list shows its three entries", entries
    # The client keeps the states it was first told; only a state-changed signal updates them.
    yield "the open Theme list says it is expanded", lambda: theme.getState().contains(pyatspi.STATE_EXPANDED)
    # A reader hears the open list's current entry before pressing an arrow. A key sent while the
    # popup is still taking the focus goes to the closed box instead, on a starved machine.
    yield "the open list announces its current entry", lambda: any(
        role == "list item" and name in said("System") for role, name in focus_names)
    if [name in said(english) for name, english in zip(shown, ("System", "Light", "Dark"))] != [True] * 3:
        failures.append(f"the open Theme list shows {shown}")

    for keysym, landed in ((KEY_DOWN, "Light"), (KEY_DOWN, "Dark"), (KEY_UP, "Light")):
        del focus_names[:]
        key(keysym)
        yield f"the arrow to {landed} is announced", lambda landed=landed: any(
            role == "list item" and name in said(landed) for role, name in focus_names)
    key(KEY_RETURN)
    yield "Enter chooses Light", lambda: theme.description in said("Light")
    yield "the chosen list says it is collapsed again", lambda: not theme.getState().contains(
        pyatspi.STATE_EXPANDED) and theme.getState().contains(pyatspi.STATE_COLLAPSED)

    press((yield "the Log Out button", lambda: pressable(button("Log Out"))))
    press((yield "the confirmation", lambda: pressable(button("Log Out", parent_role="page tab list"))))
    yield "signed out: the sign-in screen is back", lambda: find(
        lambda n: n.getRoleName() == "text" and n.name in said("Username"))
    settle_until = time.monotonic() + 2
    yield "the app lives on after signing out", lambda: time.monotonic() > settle_until


steps = script()
current = {"what": None, "check": None, "since": 0.0}


def advance(found=None):
    """The next step, handing the one that ended what its check found."""
    try:
        current["what"], current["check"] = next(steps) if current["check"] is None else steps.send(found)
        current["since"] = time.monotonic()
        return True
    except StopIteration:
        pyatspi.Registry.stop()
        return False


def tick():
    if not alive():
        failures.append(f"the app died while waiting for: {current['what']}")
        pyatspi.Registry.stop()
        return False
    try:
        held = current["check"]()
    except Exception:
        held = False
    if held:
        try:
            return advance(held)
        except Exception as error:
            failures.append(f"after {current['what']}: {type(error).__name__} {error}")
            pyatspi.Registry.stop()
            return False
    if time.monotonic() - current["since"] > STEP_TIMEOUT:
        failures.append(f"timed out waiting for: {current['what']}; the focus announcements heard: {focus_names}")
        pyatspi.Registry.stop()
        return False
    return True


def start():
    # The app takes a moment to put its window on the bus; one that dies first never will.
    if not alive():
        failures.append("the app died before its window was on the bus")
        pyatspi.Registry.stop()
        return False
    if application() is None:
        return True
    if advance():
        GLib.timeout_add(200, tick)
    return False


GLib.timeout_add(250, start)
GLib.timeout_add_seconds(VISIT_LIMIT, lambda: (failures.append("the whole visit timed out"), pyatspi.Registry.stop()))
pyatspi.Registry.start()

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
