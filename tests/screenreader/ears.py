# What a screen reader hears of the app over the real AT-SPI bus, for the screen-reader clients:
# the app's catalogues (so a name is looked up in the reader's language), a listener that keeps
# every focus, selection, state, name and window event with what its source says of itself at
# that moment, the look-ups a client drives the app by, and the stepper that runs a client's steps
# on the bus's main loop. Each client is a generator of (what, check) steps; see run().
import glob
import os
import sys
import time
import xml.etree.ElementTree as ElementTree

import pyatspi
from gi.repository import Atspi, GLib

# A sanitizer build answers the bus many times slower than the app as shipped: calls then wait as
# long as the app takes rather than giving up on it as hung after the bus's usual moment, and every
# wait for something the app does (a settling focus, a state that follows) is PATIENCE times longer.
PATIENCE = 1.0
if os.environ.get("MORVI_SCREENREADER_PATIENT") == "1":
    Atspi.set_timeout(-1, -1)
    PATIENCE = 5.0

APP_NAME = "morvi-comic"

KEY_DOWN, KEY_UP, KEY_LEFT, KEY_RIGHT = 0xFF54, 0xFF52, 0xFF51, 0xFF53
KEY_RETURN, KEY_TAB, KEY_SPACE, KEY_ESCAPE = 0xFF0D, 0xFF09, 0x20, 0xFF1B
KEY_PAGE_DOWN, KEY_PAGE_UP, KEY_SHIFT = 0xFF56, 0xFF55, 0xFFE1


# at-spi2-core 2.56 (Debian 13) calls the push-button role "button" (the role itself is unchanged);
# the clients compare the older name, so a node's role reads the same from either release.
RENAMED_ROLES = {"button": "push button"}


def role_name(node):
    """The node's role name as the clients spell it, whichever at-spi2-core names it."""
    name = node.getRoleName()
    return RENAMED_ROLES.get(name, name)


def load_catalogue(language):
    """Every translation the app's catalogues hold for each English text, in the given language. A
    text with a count ("%n episode(s)") is heard in each of its plural forms, English included."""
    here = os.path.dirname(os.path.abspath(__file__))
    file_language = "en" if language == "en" else language.replace('-', '_')
    pattern = os.path.join(here, "..", "..", "Morvi_Comic", "i18n", f"*_{file_language}.ts")
    catalogue = {}
    for path in glob.glob(pattern):
        for message in ElementTree.parse(path).iter("message"):
            source, translation = message.findtext("source"), message.find("translation")
            if not source or translation is None:
                continue
            forms = [form.text for form in translation.iter("numerusform") if form.text]
            if language == "en" and not forms:
                continue
            for text in forms or [translation.text]:
                if text and text.strip():
                    catalogue.setdefault(source, set()).add(text)
    if not catalogue and language != "en":
        sys.exit(f"no catalogue for {language} under {pattern}")
    return catalogue


class Heard:
    """One event as a screen reader takes it in: its kind and what its source said of itself."""

    def __init__(self, kind, role, name, description, states, detail1):
        self.kind, self.role, self.name, self.description = kind, role, name, description
        self.states, self.detail1 = states, detail1
        self.at = time.monotonic()
        self.source = None

    @property
    def focus(self):
        return self.kind.startswith("focus") or (self.kind == "object:state-changed:focused" and self.detail1)

    def __repr__(self):
        extra = f" / {self.description!r}" if self.description else ""
        return f"{self.kind.split(':')[-1] or self.kind} {self.role} {self.name!r}{extra}"


class Ears:
    """Listens on the bus as a screen reader does and keeps what it heard."""

    KINDS = ("focus:", "object:state-changed", "object:children-changed", "object:property-change",
             "object:selection-changed", "object:active-descendant-changed", "object:text-changed",
             "object:value-changed", "object:announcement", "window:")

    def __init__(self, app_pid, language, read_children=False):
        """With read_children, every event's source is also asked for its place in its parent and
        its first children, as Orca asks of a list whose popup may be closing under it."""
        self.app_pid, self.language, self.read_children = app_pid, language, read_children
        self.catalogue = load_catalogue(language)
        self.heard = []
        for kind in self.KINDS:
            pyatspi.Registry.registerEventListener(self._on_event, kind)

    # The reader's language.
    def said(self, english):
        """The names a reader of the app's language may hear for an English text; the same text
        may be in several areas' catalogues."""
        if self.language == "en":
            return {english} | self.catalogue.get(english, set())
        if english not in self.catalogue:
            sys.exit(f"the {self.language} catalogues do not translate {english!r}")
        return self.catalogue[english]

    def says(self, text, english):
        return text in self.said(english)

    def _on_event(self, event):
        try:
            if event.host_application is None or event.host_application.name != APP_NAME:
                return
            source = event.source
            # What Orca reads of every event's source; an object gone raises here.
            heard = Heard(event.type, role_name(source), source.name or "", source.description or "",
                          set(source.getState().getStates()), event.detail1)
            heard.source = source
            parent = source.parent
            if parent is not None:
                parent.name
                role_name(parent)
                if self.read_children:
                    source.getIndexInParent()
            if self.read_children:
                for i in range(min(source.childCount, 20)):
                    child = source.getChildAtIndex(i)
                    if child is not None:
                        child.name
                        role_name(child)
            if event.type.startswith("object:selection-changed") or event.type.startswith(
                    "object:active-descendant-changed"):
                child = event.any_data
                if child is not None:
                    heard.name = heard.name + " > " + (child.name or "")
            self.heard.append(heard)
        except Exception:
            # An object gone by the time the reader asks: a screen reader shrugs that off too.
            pass

    def mark(self):
        """Where the events heard from now on start."""
        return len(self.heard)

    def since(self, mark, predicate=lambda h: True):
        return [h for h in self.heard[mark:] if predicate(h)]

    def focus_since(self, mark):
        return self.since(mark, lambda h: h.focus)

    def last_focus(self, mark=0):
        focus = self.focus_since(mark)
        return focus[-1] if focus else None


# The app's accessibility tree.
def alive(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    # A crashed child stays a zombie until run.sh waits for it.
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().split(") ")[1][0] != "Z"


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP_NAME:
            return app
    return None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(root=None):
    """Every shown object under the root (the app), depth first: the order a reader reads in."""
    root = root or application()
    stack = [root] if root is not None else []
    while stack:
        node = stack.pop()
        try:
            if node is None:
                continue
            if node is not root and not showing(node):
                continue
            yield node
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        except Exception:
            pass


def dialog_of(node):
    """The nearest dialog or alert that holds the node."""
    while node is not None:
        try:
            if role_name(node) in ("dialog", "alert", "file chooser"):
                return node
            node = node.parent
        except Exception:
            return None
    return None


def find(predicate, root=None):
    for node in walk(root):
        try:
            if node is not root and predicate(node):
                return node
        except Exception:
            pass
    return None


def find_all(predicate, root=None):
    found = []
    for node in walk(root):
        try:
            if node is not root and predicate(node):
                found.append(node)
        except Exception:
            pass
    return found


def has_state(node, state):
    try:
        if PATIENCE > 1:
            # The state the client keeps follows the app's events, each of which the listener
            # asks the slow app about in turn: that backlog can trail the app by minutes, so the
            # app itself is asked.
            node.clear_cache()
        return node.getState().contains(state)
    except Exception:
        return False


def actions(node):
    try:
        acts = node.queryAction()
        return [acts.getName(i) for i in range(acts.nActions)]
    except Exception:
        return []


def pressable(node):
    """The node once it offers its Press action (a button may be on the bus before its actions)."""
    return node if node is not None and "Press" in actions(node) else None


def press(node):
    acts = node.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    acts.doAction(names.index("Press"))


def toggle(node):
    acts = node.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    acts.doAction(names.index("Toggle") if "Toggle" in names else names.index("Press"))


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def shift_tab():
    pyatspi.Registry.generateKeyboardEvent(KEY_SHIFT, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(KEY_TAB, None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(KEY_SHIFT, None, pyatspi.KEY_RELEASE)


def typed(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return None


def characters(node):
    """How many characters a field holds, as its text says over the bus (a password field says it
    in bullets)."""
    try:
        return node.queryText().characterCount
    except Exception:
        return None


def fill_sign_in(ears, username="demo", password="demo-password"):
    """Steps (for run()) that fill in the sign-in screen as a reader does: the username field takes
    the focus and the name, Tab moves to the password field, which takes the password. Each step
    waits until the field holds all that was typed, as the app may take the keys later than they
    were sent; the caller then presses Return or Log In."""
    said = ears.said
    field = yield "the sign-in screen", lambda: find(
        lambda n: role_name(n) == "text" and n.name in said("Username"))
    if not has_state(field, pyatspi.STATE_FOCUSED):
        field.queryComponent().grabFocus()
        yield "the username field takes the focus", lambda: has_state(field, pyatspi.STATE_FOCUSED)
    typed(username)
    yield "the username field holds the name", lambda: text_of(field) == username
    mark = ears.mark()
    key(KEY_TAB)
    # Where the focus went, as its event said: the states the client keeps of other objects may be
    # stale (the bridge tells only the last focused object that it lost the focus).
    heard = yield "Tab moves to the password field", lambda: next(
        (h for h in ears.focus_since(mark) if h.role == "password text" and h.name in said("Password")), None)
    typed(password)
    yield "the password field holds the password", lambda: characters(heard.source) == len(password)


def outline(root=None, depth_limit=40):
    """The tree as a reader meets it, one line an object, for a failure's report."""
    lines = []
    root = root or application()

    def visit(node, depth):
        if node is None or depth > depth_limit or len(lines) > 400:
            return
        try:
            if depth and not showing(node):
                return
            lines.append("  " * depth + f"{role_name(node)} {node.name!r}"
                         + (f" / {node.description!r}" if node.description else ""))
            for i in range(node.childCount):
                visit(node.getChildAtIndex(i), depth + 1)
        except Exception:
            pass
    visit(root, 0)
    return "\n".join(lines)


# The stepper.
def run(app_pid, steps, failures, step_timeout, visit_limit, report=lambda: ""):
    """Runs the steps on the bus's main loop. Each step yields (what, check): the check is retried
    until it returns something true or the step times out, and what it returned is sent back into
    the generator, so a step acts on the very object its wait saw. A check that raises
    `Failed` ends that step with a failure and the visit goes on; a timeout ends the visit."""
    current = {"what": None, "check": None, "since": 0.0}

    def advance(found=None):
        try:
            current["what"], current["check"] = next(steps) if current["check"] is None else steps.send(found)
            current["since"] = time.monotonic()
            return True
        except StopIteration:
            pyatspi.Registry.stop()
            return False

    def tick():
        if not alive(app_pid):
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
        if time.monotonic() - current["since"] > step_timeout:
            failures.append(f"timed out waiting for: {current['what']}{report()}")
            pyatspi.Registry.stop()
            return False
        return True

    def start():
        # The app takes a moment to put its window on the bus; one that dies first never will.
        if not alive(app_pid):
            failures.append("the app died before its window was on the bus")
            pyatspi.Registry.stop()
            return False
        if application() is None:
            return True
        if advance():
            GLib.timeout_add(150, tick)
        return False

    GLib.timeout_add(250, start)
    GLib.timeout_add_seconds(visit_limit, lambda: (failures.append(
        f"the whole visit timed out at: {current['what']}"), pyatspi.Registry.stop()))
    pyatspi.Registry.start()


def settled(seconds):
    """A check that holds once the given time has passed (for events that may still come)."""
    until = time.monotonic() + seconds * PATIENCE
    return lambda: time.monotonic() > until
