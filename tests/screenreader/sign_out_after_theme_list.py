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
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ears as bus  # noqa: E402
from ears import KEY_DOWN, KEY_RETURN, KEY_SPACE, KEY_UP, key, press, pressable  # noqa: E402

APP_PID = int(sys.argv[1])
LANGUAGE = sys.argv[2] if len(sys.argv) > 2 else "en"
# The run's time limit is the one the suite gives every test, MORVI_TEST_TIMEOUT when set (the
# sanitizer pass raises it for its slower build), else 180 s; the visit gives up ten seconds before
# it, so its own report is seen.
RUN_LIMIT = float(os.environ.get("MORVI_TEST_TIMEOUT") or 180)
VISIT_LIMIT = max(int(RUN_LIMIT) - 10, 30)
# A loaded machine has taken over 20 s to sign in; a slower build gets more in proportion.
STEP_TIMEOUT = 40.0 * max(1.0, RUN_LIMIT / 180)

# This client also reads each source's children as events come, as Orca does for lists: an object
# that goes while its popup closes must not take the app with it.
ears = bus.Ears(APP_PID, LANGUAGE, read_children=True)
said = ears.said
failures = []

# Every name the visit looks for, checked before it starts.
for english in ("Username", "Password", "Log In", "Profile", "Theme", "System", "Light", "Dark", "Log Out"):
    said(english)


def focus_heard(mark=0):
    """The (role, name) of every focus announcement heard since the mark."""
    return [(h.role, h.name) for h in ears.focus_since(mark)]


def find(predicate, root=None):
    """The first shown object under the app (breadth first) that the predicate takes."""
    root = root or bus.application()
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


def button(name):
    return find(lambda n: bus.role_name(n) == "push button" and n.name in said(name))


def script():
    """The steps; each yields a check that is retried until it holds or the step times out. What
    the check found comes back from the yield: a step acts on the very object its wait saw, never on
    one looked up again, which under load may already be gone or not yet shown."""
    mark = 0
    yield from bus.fill_sign_in(ears)
    press((yield "the Log In button", lambda: pressable(button("Log In"))))

    press((yield "signed in: the profile button", lambda: pressable(button("Profile"))))
    theme = yield "the profile's Theme list", lambda: find(
        lambda n: bus.role_name(n) == "combo box" and n.name in said("Theme"))
    yield "the closed Theme list says it can be expanded", lambda: theme.getState().contains(
        pyatspi.STATE_EXPANDABLE) and not theme.getState().contains(pyatspi.STATE_EXPANDED)
    theme.queryComponent().grabFocus()
    yield "the Theme list takes the focus", lambda: any(
        role == "combo box" and name in said("Theme") for role, name in focus_heard(mark))
    key(KEY_SPACE)

    def entries():
        shown = find(lambda n: bus.role_name(n) == "list" and n.name in said("Theme"))
        if shown is None:
            return None
        items = [shown.getChildAtIndex(i) for i in range(shown.childCount)]
        names = [i.name for i in items if i is not None and bus.role_name(i) == "list item"]
        return names if len(names) == 3 else None
    shown = yield "the open list shows its three entries", entries
    # The client keeps the states it was first told; only a state-changed signal updates them.
    yield "the open Theme list says it is expanded", lambda: theme.getState().contains(pyatspi.STATE_EXPANDED)
    # A reader hears the open list's current entry before pressing an arrow. A key sent while the
    # popup is still taking the focus goes to the closed box instead, on a starved machine.
    yield "the open list announces its current entry", lambda: any(
        role == "list item" and name in said("System") for role, name in focus_heard(mark))
    if [name in said(english) for name, english in zip(shown, ("System", "Light", "Dark"))] != [True] * 3:
        failures.append(f"the open Theme list shows {shown}")

    for keysym, landed in ((KEY_DOWN, "Light"), (KEY_DOWN, "Dark"), (KEY_UP, "Light")):
        mark = ears.mark()
        key(keysym)
        yield f"the arrow to {landed} is announced", lambda landed=landed: any(
            role == "list item" and name in said(landed) for role, name in focus_heard(mark))
    key(KEY_RETURN)
    yield "Enter chooses Light", lambda: theme.description in said("Light")
    yield "the chosen list says it is collapsed again", lambda: not theme.getState().contains(
        pyatspi.STATE_EXPANDED) and theme.getState().contains(pyatspi.STATE_COLLAPSED)

    press((yield "the Log Out button", lambda: pressable(button("Log Out"))))
    # The confirmation's own Log Out, not the sheet's behind it: the one in the dialog named so.
    press((yield "the confirmation", lambda: pressable(find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Log Out")
        and bus.dialog_of(n) is not None and bus.dialog_of(n).name in said("Log Out")))))
    yield "signed out: the sign-in screen is back", lambda: find(
        lambda n: bus.role_name(n) == "text" and n.name in said("Username"))
    yield "the app lives on after signing out", bus.settled(2)


bus.run(APP_PID, script(), failures, STEP_TIMEOUT, VISIT_LIMIT,
        report=lambda: f"; the focus announcements heard: {focus_heard()}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
