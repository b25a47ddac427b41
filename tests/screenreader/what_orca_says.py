#!/usr/bin/python3
# What the desktop's screen reader says on a short keyboard walk: Orca runs beside the app (run.sh
# starts it, speaking through speech-dispatcher's silent dummy voice) and every utterance is read
# from its debug log. The walk signs in, then checks what a blind reader is told:
#   - the destination shown is spoken as selected; a destination chosen puts the reader where its
#     content begins, and the first Tab goes on into it, not back through the navigation;
#   - Space on a segmented choice is answered with its new state, and a destination chosen from
#     there (Home again) is spoken;
#   - a like is a toggle button, and a like given is spoken as pressed;
#   - a ranked card on Home says its place;
#   - the comic's facts (title, genres, date, episodes, status) come in that order by Tab, and no
#     comment, nor the navigation, is spoken before them;
#   - the comments: "No comments yet" where there are none; each comment one Tab stop saying who
#     wrote it, when and what; its reactions named with it ("Like Kai's comment, 3"); a comment
#     and a reply posted are said and hold the focus;
#   - on from Read, the statistics are said with their numbers and the MC code with its value;
#   - a pushed screen (the comments) and a sheet (the bookmark's) are said by their names as they
#     open; the bookmark sheet's folders are choices, said chosen;
#   - the profile's bio: Tab leaves the box, and Save says the bio saved;
#   - in the narrow layout, filters applied in their sheet bring results said by their count, and
#     the Filters button says that filters are on;
#   - a page turned is spoken by its label;
#   - the reader's hidden bar is reached from the pages by F6, and spoken;
#   - a dialog is spoken by its name as it opens, and where the reader is again as it closes;
#   - the search field is spoken with its placeholder while empty, and by its query, without the
#     placeholder, once it holds one;
#   - the log-out confirmation says its question and no unnamed group, and after it the sign-in
#     screen says the reader signed out.
# A failed check is reported and the walk goes on; a step whose precondition never comes (a screen
# that does not open) ends it.
import ctypes
import os
import re
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ears as bus  # noqa: E402

APP_PID = int(sys.argv[1])
LANGUAGE = sys.argv[2] if len(sys.argv) > 2 else "en"
RUN_LIMIT = float(os.environ.get("MORVI_TEST_TIMEOUT") or 180)
VISIT_LIMIT = max(int(RUN_LIMIT) - 10, 30)
STEP_TIMEOUT = 30.0 * max(1.0, RUN_LIMIT / 180)
ORCA_LOG = os.environ["MORVI_ORCA_LOG"]
TRACE = os.environ.get("MORVI_SCREENREADER_TRACE") == "1"
# The narrow layout (the tab bar; the search filters in a sheet), by the screen's width.
NARROW = int(os.environ.get("MORVI_SCREENREADER_SIZE", "1180x820").split("x")[0]) < 700

ears = bus.Ears(APP_PID, LANGUAGE)
said = ears.said
failures = []


class Orca:
    """What Orca spoke, in order, as its debug log has it."""

    # "SPEECH OUTPUT: '<text>'", then the voice it was said in, if any.
    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?\s*(?:\{.*\})?\s*$")

    def __init__(self, path):
        self.path, self.offset, self.lines = path, 0, []

    def heard(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                log.seek(self.offset)
                chunk = log.read()
        except FileNotFoundError:
            return self.lines
        # Only whole lines: Orca may be writing the last one.
        whole = chunk[:chunk.rfind("\n") + 1]
        self.offset += len(whole.encode("utf-8"))
        for line in whole.splitlines():
            match = self.SPOKEN.search(line)
            # A key's name, echoed as it is pressed, ends in a space: not what the app said.
            if match and match.group(1).strip() and not match.group(1).endswith(" "):
                self.lines.append(match.group(1))
        return self.lines

    def mark(self):
        return len(self.heard())

    def since(self, mark):
        return self.heard()[mark:]


orca = Orca(ORCA_LOG)


def fail(check, message):
    failures.append(f"[{check}] {message}")


def trace(message):
    if TRACE:
        print("..", message, flush=True)


def words(english):
    """The ways the reader's language says an English text (a pattern's %1, %2, %n stand for
    anything)."""
    return [re.escape(p).replace("%1", ".+?").replace("%2", ".*?").replace("%3", ".+?").replace("%n", r"\d+")
            for p in said(english)]


def spoken(pattern_list, line):
    return any(re.search(p, line, re.I) for p in pattern_list)


def hears(mark, *checks, quiet=0.8, wait=12.0):
    """Waits until Orca has said something since `mark` for which every check (a list of patterns
    or a predicate) holds, and has been quiet for a moment after; hands back all it said since."""
    started = time.monotonic()
    state = {"count": -1, "at": started}

    def holds(line):
        return all(check(line) if callable(check) else spoken(check, line) for check in checks)

    def check():
        lines = orca.since(mark)
        now = time.monotonic()
        if len(lines) != state["count"]:
            state["count"], state["at"] = len(lines), now
        # Orca says an object's name and its state as separate utterances: read together.
        if lines and holds(" ".join(lines)) and now - state["at"] > quiet * bus.PATIENCE:
            return ("heard", lines)
        if now - started > wait * bus.PATIENCE:
            return ("not heard", lines)
        return None
    verdict, lines = yield "Orca speaks", check
    trace(f"heard {lines}")
    return verdict == "heard", lines


def expect(check, what, mark, *patterns, wait=12.0):
    ok, lines = yield from hears(mark, *patterns, wait=wait)
    if not ok:
        fail(check, f"{what}: Orca said {lines}")
    return lines


class _Attributes(ctypes.Structure):
    """The start of Xlib's XWindowAttributes, up to the window's map state."""
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("klass", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("padding", ctypes.c_char * 64)]


def activate_window():
    """Gives the app's window the keyboard focus, as a window manager does with a new window: the
    display has none, and Orca speaks only for the active window. The app's is the one window
    shown on the display."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_Attributes)]
    x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    display = x.XOpenDisplay(None)
    if not display:
        return False
    try:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.XQueryTree(display, x.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                     ctypes.byref(children), ctypes.byref(count))
        shown = []
        for i in range(count.value):
            attributes = _Attributes()
            if x.XGetWindowAttributes(display, children[i], ctypes.byref(attributes)) and attributes.map_state == 2:
                shown.append((attributes.width * attributes.height, children[i]))
        if not shown:
            return False
        # RevertToParent, CurrentTime.
        x.XSetInputFocus(display, max(shown)[1], 2, 0)
        x.XSync(display, 0)
        return True
    finally:
        x.XCloseDisplay(display)


def window_active():
    app = bus.application()
    frame = app.getChildAtIndex(0) if app is not None and app.childCount else None
    return frame is not None and bus.has_state(frame, pyatspi.STATE_ACTIVE)


def comment_texts():
    """The texts of the comments on the page: the labels after its Comments heading."""
    after, texts = False, []
    for node in bus.walk():
        name = node.name or ""
        if bus.role_name(node) == "heading" and name in said("Comments"):
            after = True
        elif after and bus.role_name(node) == "label" and len(name) > 12:
            texts.append(name)
    return texts


CHOICE_ROLES = ("push button", "page tab", "list item", "radio button", "toggle button")


def choice(english):
    names = said(english)
    return bus.find(lambda n: bus.role_name(n) in CHOICE_ROLES and n.name in names)


def destination(english):
    """A sidebar entry or tab: they sit on the window itself."""
    names = said(english)
    return bus.find(lambda n: bus.role_name(n) in CHOICE_ROLES and n.name in names
                    and n.parent is not None and bus.role_name(n.parent) == "frame")


def is_navigation(node):
    """A sidebar entry or tab (they sit on the window itself)."""
    try:
        return node is not None and node.parent is not None and bus.role_name(node.parent) == "frame"
    except Exception:
        return False


def focus_on(node):
    node.queryComponent().grabFocus()
    return bus.has_state(node, pyatspi.STATE_FOCUSED)


# Orca's words for a chosen option and a checked box, never their "not ..." forms.
SELECTED = [r"(?<!not )\bselected\b"]
CHECKED = [r"(?<!not )\b(checked|selected)\b"]


KEY_F6 = 0xFFC3
KEY_END = 0xFF57


def walk():
    # Orca says it is on as it starts, beside the reader's own (run.sh keeps the two apart).
    yield "Orca to start", lambda: orca.mark() > 0
    yield "the app's window", lambda: bus.application() is not None and bus.application().childCount > 0
    activate_window()
    yield "the app's window is active", window_active
    # Sign in, as the journey does.
    yield from bus.fill_sign_in(ears)
    bus.key(bus.KEY_RETURN)
    yield "signed in: Home", lambda: bus.find(lambda n: bus.role_name(n) == "heading" and n.name in said("Home"))

    # The destination shown says it is selected; another does not.
    home = yield "the Home entry", lambda: destination("Home")
    mark = orca.mark()
    yield "the Home entry takes the focus", lambda: focus_on(home)
    yield from expect("selected.destination", "the Home entry, focused", mark,
                      [re.escape(n) for n in said("Home")], SELECTED)

    # A destination chosen: the reader is put where it begins, and the first Tab goes on into it,
    # never back through the navigation.
    rankings = yield "the Rankings entry", lambda: bus.pressable(destination("Rankings"))
    mark = orca.mark()
    bus.press(rankings)
    yield from expect("tab.intoDestination", "Rankings chosen", mark, [re.escape(n) for n in said("Rankings")])
    mark, focus_mark = orca.mark(), ears.mark()
    bus.key(bus.KEY_TAB)
    lines = yield from expect("tab.intoDestination", "the first Tab on Rankings", mark, lambda text: True)
    first_stop = ears.last_focus(focus_mark)
    trace(f"the first Tab on Rankings: {first_stop} / Orca: {lines}")
    if first_stop is None or is_navigation(first_stop.source):
        fail("tab.intoDestination", f"the first Tab on Rankings went to {first_stop} (Orca said {lines})")

    # A segmented choice changed by Space says it is now the one chosen.
    bookmarked = yield "the Rankings segments", lambda: choice("Most Bookmarked")
    yield "Most Bookmarked takes the focus", lambda: focus_on(bookmarked)
    yield from hears(orca.mark(), words("Most Bookmarked"))
    mark = orca.mark()
    bus.key(bus.KEY_SPACE)
    yield from expect("checked.segmentBySpace", "Space on Most Bookmarked", mark, CHECKED)

    # Home chosen again, from the segment the reader is on: Orca says where the reader is now.
    mark = orca.mark()
    bus.press(bus.pressable(destination("Home")))
    yield from expect("selected.destinationAgain", "Home chosen again after Rankings", mark,
                      [re.escape(n) for n in said("Home")])

    # A ranked card on Home's rails says its place, as its badge shows it.
    ranks = [re.escape(p).replace("%1", r"\d+") for p in said("#%1")]
    ranked = yield "a ranked comic card on Home", lambda: bus.find(
        lambda n: bus.role_name(n) == "push button" and any(re.match(r, n.name or "") for r in ranks)
        and spoken(words("%1 by %2"), n.name or ""))
    mark = orca.mark()
    yield "the ranked card takes the focus", lambda: focus_on(ranked)
    yield from expect("rank.said", "a ranked card, focused", mark, [r"^" + r for r in ranks])

    # A comic from Home: what Orca says as the reader Tabs from where the page put them to the
    # Read button holds the comic's facts, in the order they are shown, and none of its comments.
    card = yield "a comic card on Home", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and spoken(words("%1 by %2"), n.name or "")))
    yield "the card takes the focus", lambda: focus_on(card)
    # What Orca still has to say of Home is said before the comic's page is listened to.
    yield from hears(orca.mark(), quiet=1.0, wait=2.0)
    mark = orca.mark()
    bus.key(bus.KEY_RETURN)
    read_words = [re.escape(n) for n in said("Read")] + words("Continue EP. %1")
    yield "the comic's page", lambda: bus.find(
        lambda n: bus.role_name(n) == "push button" and spoken(read_words, n.name or ""))
    yield from hears(mark, quiet=1.0)
    for _ in range(12):
        if any(spoken(read_words, line) and "button" in line for line in orca.since(mark)):
            break
        # Each stop is heard before the next Tab: Orca drops a focus it has not spoken yet when
        # the next one comes.
        bus.key(bus.KEY_TAB)
        yield from hears(orca.mark(), quiet=0.6, wait=4.0)
    facts = orca.since(mark)
    trace(f"the comic's page: {facts}")
    comments = comment_texts()
    read_at = next((i for i, line in enumerate(facts) if spoken(read_words, line) and "button" in line), len(facts))
    found = {name: next((i for i, line in enumerate(facts[:read_at]) if spoken(patterns, line)), None)
             for name, patterns in (("episodes", words("%n episode(s)")),
                                    ("status", words("Completed") + words("Ongoing")),
                                    # Not the digits of an MC code read with the page.
                                    ("date", [r"(?<![A-Za-z\d])\d{4}(?!\d)|\d+[/.-]\d+"]),
                                    ("genres", [r" · "]))}
    if None in found.values():
        fail("facts.inOrder", f"by Tab to Read Orca did not say the genres, date, episodes and status: {found} {facts}")
    elif not found["genres"] < found["date"] < found["episodes"] < found["status"]:
        fail("facts.inOrder", f"the comic's facts were not said in the order they are shown: {found} {facts}")
    # From the top of the page to Read, Tab stays in the page: never round through the navigation.
    went_round = [line for line in facts[:read_at] if spoken([r"\bradio button\b"], line)]
    if went_round:
        fail("facts.tabStaysInPage", f"Tab on the comic's page went through the navigation: {facts}")
    said_comments = [c for c in comments if any(c[:30] in line for line in facts[:read_at])]
    if said_comments:
        fail("facts.beforeComments", f"comments were said before the comic's actions: {said_comments} in {facts}")

    # A like is a toggle button, and a like given is spoken as such: pressed, or not pressed when it
    # was given already.
    like = yield "the Like button", lambda: bus.find(
        lambda n: bus.role_name(n) in ("push button", "check box", "toggle button") and spoken(words("Like"), n.name or ""))
    mark = orca.mark()
    yield "Like takes the focus", lambda: focus_on(like)
    yield from expect("toggle.like", "the Like button, focused", mark, words("Like"), [r"\btoggle button\b"])
    mark = orca.mark()
    bus.key(bus.KEY_SPACE)
    yield from expect("toggle.like", "Space on Like", mark, [r"\bpressed\b"])

    yield from comments_spoken()
    yield from bookmark_sheet()
    yield from statistics_and_code()

    # The reader: a page turn, then the bar by F6.
    read = yield "the Read button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and (n.name in said("Read") or spoken(words("Continue EP. %1"), n.name))))
    yield "Read takes the focus", lambda: focus_on(read)
    bus.key(bus.KEY_RETURN)
    yield "the reader's pages", lambda: bus.find(lambda n: spoken(words("Page %1 of %2"), n.name or ""))
    yield from hears(orca.mark(), words("Page %1 of %2"), quiet=1.0)
    mark = orca.mark()

    def turned(line):
        page = re.search(r"(\d+)", line) if spoken(words("Page %1 of %2"), line) else None
        return page is not None and int(page.group(1)) > 1
    for _ in range(4):
        bus.key(bus.KEY_PAGE_DOWN)
        ok, _ = yield from hears(mark, turned, wait=2.0)
        if ok:
            break
    if not any(turned(line) for line in orca.since(mark)):
        fail("announce.pageTurn", f"a page turn was not said by its label: {orca.since(mark)}")

    mark = orca.mark()
    bus.key(KEY_F6)
    yield from expect("bar.byKeys", "F6 from the pages", mark, words("Back"))
    if not any(spoken(words("Reader controls"), line) for line in orca.since(mark)):
        fail("bar.byKeys", f"F6 from the pages did not say it is in the reader's controls: {orca.since(mark)}")

    # A dialog: its name as it opens; as it closes, where the reader is again (never silence).
    settings = yield "the Settings button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Settings")))
    yield "Settings takes the focus", lambda: focus_on(settings)
    yield from hears(orca.mark(), words("Settings"))
    mark = orca.mark()
    bus.key(bus.KEY_RETURN)
    yield from expect("dialog.opened", "the reader settings opening", mark, words("Reader Settings"), [r"dialog", "对话框", "對話方塊"])
    mark = orca.mark()
    bus.key(bus.KEY_ESCAPE)
    yield from expect("dialog.closed", "the reader settings closing", mark,
                      lambda text: spoken(words("Settings") + words("%1, pages"), text)
                      and not spoken(words("Reader Settings"), text))

    yield from search_field_value()
    if NARROW:
        yield from filters_applied()
    yield from log_out()


def comments_spoken():
    """The comic's comments, from its page: "No comments yet" is said where there are none; each
    comment is one Tab stop that says who wrote it, when and what, and its reactions say whose
    comment they answer; a comment posted, and a reply posted to it, are said and hold the focus.
    Back on the comic's page at the end."""
    opener_names = said("Comments")
    opener = yield "the Comments button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and any((n.name or "").startswith(name) for name in opener_names)))
    listed = re.search(r"\d+", opener.name[len(next(n for n in opener_names if opener.name.startswith(n))):])
    yield from hears(orca.mark(), quiet=1.0, wait=2.0)
    mark = orca.mark()
    bus.press(opener)
    # The screen is said by its name as it opens, not only by its Back button.
    yield from expect("screen.named", "the comments screen opening", mark,
                      lambda text: any(re.match(r"(%s)\.?( heading\b|$)" % "|".join(re.escape(n) for n in said("Comments")),
                                                line.strip()) for line in orca.since(mark)))
    field = yield "the comment field", lambda: bus.find(
        lambda n: bus.role_name(n) in ("text", "entry") and n.name in said("Write a comment...")
        and bus.has_state(n, pyatspi.STATE_EDITABLE))
    stop = words("%1, %2: %3")
    if listed is None and not any(spoken(words("No comments yet"), line) for line in orca.since(mark)):
        # Said on arrival, or as the first stop on from the screen's name and Back.
        yield from tab_until("comments.noneSaid", "that there are no comments",
                             lambda line: spoken(words("No comments yet"), line), tabs=3)
    else:
        yield from hears(mark, quiet=1.0, wait=4.0)
        # From where the screen put the reader, Tab reaches the first comment, said in full.
        first = yield "the first comment on the bus", lambda: bus.find(
            lambda n: spoken(stop, n.name or "") and bus.has_state(n, pyatspi.STATE_FOCUSABLE))
        mark = orca.mark()
        for _ in range(4):
            bus.key(bus.KEY_TAB)
            ok, _ = yield from hears(mark, lambda text: first.name[:40] in text, wait=3.0)
            if ok:
                break
        if not any(first.name[:40] in line for line in orca.since(mark)):
            fail("comments.oneStop", f"Tab did not reach the first comment, {first.name!r}: Orca said {orca.since(mark)}")
        mark = orca.mark()
        bus.key(bus.KEY_TAB)
        yield from expect("comments.reactionNamed", "Tab from a comment to its like", mark,
                          words("Like %1's comment, %2"), [r"\btoggle button\b"])

    # A comment posted by Return in the field: the reader is put on it and hears it.
    text = "Orca hears this comment"
    yield "the comment field takes the focus", lambda: focus_on(field)
    bus.typed(text)
    yield "the comment is in the field", lambda: bus.text_of(field) == text
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    mark, focus_mark = orca.mark(), ears.mark()
    bus.key(bus.KEY_RETURN)
    yield from expect("comments.postedSaid", "a comment posted", mark,
                      lambda line: text in line and spoken(stop, line), wait=15.0)
    focused = ears.last_focus(focus_mark)
    if focused is None or text not in focused.name:
        fail("comments.postedFocused", f"the comment posted does not hold the focus: {focused}")
    mark = orca.mark()
    bus.key(bus.KEY_TAB)
    yield from expect("comments.reactionNamed", "Tab from the comment posted to its like", mark,
                      words("Like %1's comment, %2"), [r"\btoggle button\b"])

    # A reply to it: reached, posted, said and focused as the comment was.
    reply = yield "the comment's Reply", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and spoken(words("Reply to %1"), n.name or "")))
    bus.press(reply)
    yield "the field takes the reply", lambda: bus.has_state(field, pyatspi.STATE_FOCUSED)
    answer = "Orca hears this reply"
    bus.typed(answer)
    yield "the reply is in the field", lambda: bus.text_of(field) == answer
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    mark, focus_mark = orca.mark(), ears.mark()
    bus.key(bus.KEY_RETURN)
    yield from expect("comments.replyReached", "a reply posted", mark,
                      lambda line: answer in line and spoken(stop, line), wait=15.0)
    focused = ears.last_focus(focus_mark)
    if focused is None or answer not in focused.name:
        fail("comments.replyReached", f"the reply posted does not hold the focus: {focused}")

    mark = orca.mark()
    bus.key(bus.KEY_ESCAPE)
    yield "back on the comic's page", lambda: not bus.find(
        lambda n: bus.role_name(n) in ("text", "entry") and n.name in said("Write a comment..."))
    yield from hears(mark, quiet=1.0, wait=4.0)


def tab_until(check, what, predicate, tabs=10):
    """Tabs on, each stop heard before the next, until Orca has said a line the predicate holds
    for; a failure of `check` when it never does."""
    mark = orca.mark()
    for _ in range(tabs):
        if any(predicate(line) for line in orca.since(mark)):
            return
        bus.key(bus.KEY_TAB)
        yield from hears(orca.mark(), quiet=0.6, wait=3.0)
    if not any(predicate(line) for line in orca.since(mark)):
        fail(check, f"by Tab Orca did not say {what}: {orca.since(mark)}")


def statistics_and_code():
    """On from Read by Tab: the comic's statistics are said with their numbers, and its MC code
    with the code itself."""
    read_words = [re.escape(n) for n in said("Read")] + words("Continue EP. %1")
    read = yield "the Read button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and spoken(read_words, n.name or "")))
    yield "Read takes the focus", lambda: focus_on(read)
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    yield from tab_until("facts.statistics", "the reads with their number",
                         lambda line: spoken(words("Reads"), line) and re.search(r"\d", line) is not None)
    yield from tab_until("facts.code", "the MC code's value",
                         lambda line: spoken(words("MC Code"), line) and re.search(r"MC\d", line) is not None)


def bookmark_sheet():
    """The comic's bookmark sheet: said by its name as it opens; its folders are choices, and the
    one chosen is said so; Escape closes it, back on the button that opened it."""
    names = said("Bookmark") | said("Bookmarked")
    opener = yield "the Bookmark button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in names))
    yield "Bookmark takes the focus", lambda: focus_on(opener)
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    mark = orca.mark()
    bus.key(bus.KEY_RETURN)
    yield from expect("sheet.named", "the bookmark sheet opening", mark,
                      words("Bookmark") + words("Move to Folder"), [r"dialog", "对话框", "對話方塊"])
    folder = words("Default Folder")
    mark = orca.mark()
    for _ in range(5):
        if any(spoken(folder, line) for line in orca.since(mark)):
            break
        bus.key(bus.KEY_TAB)
        yield from hears(orca.mark(), quiet=0.6, wait=3.0)
    heard = " ".join(orca.since(mark))
    if not spoken(folder, heard) or not spoken([r"\bradio button\b"], heard):
        fail("sheet.folderChoice", f"Tab in the bookmark sheet did not reach its folders as choices: {orca.since(mark)}")
    elif not spoken(CHECKED, heard):
        # Not the one chosen yet: Space chooses it, and that is said.
        mark = orca.mark()
        bus.key(bus.KEY_SPACE)
        yield from expect("sheet.folderChosen", "Space on a folder", mark, CHECKED)
    mark = orca.mark()
    bus.key(bus.KEY_ESCAPE)
    yield from expect("sheet.closed", "the bookmark sheet closing", mark, [re.escape(n) for n in names])


def profile_edit():
    """The profile's bio edited by keyboard: Tab leaves the box without typing a tab, and Save puts
    the reader on the bio as saved, which is said."""
    edit = yield "the profile's Edit button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Edit") and bus.dialog_of(n) is not None))
    bus.press(edit)
    box = yield "the bio box", lambda: bus.find(
        lambda n: bus.role_name(n) in ("text", "entry") and n.name in said("Bio") and bus.has_state(n, pyatspi.STATE_EDITABLE))
    yield "the bio box takes the focus", lambda: focus_on(box)
    bio = "Reads with Orca"
    bus.key(KEY_END)  # after what the bio holds already
    before = bus.text_of(box) or ""
    bus.typed(" " + bio)
    yield "the bio is typed", lambda: (bus.text_of(box) or "").endswith(bio)
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    mark = orca.mark()
    bus.key(bus.KEY_TAB)
    yield from hears(mark, quiet=1.0, wait=4.0)
    if "\t" in (bus.text_of(box) or ""):
        fail("profile.tabLeavesBio", f"Tab in the bio typed a tab: {bus.text_of(box)!r}")
    save = yield "the bio's Save", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Save") and bus.dialog_of(n) is not None))
    yield "Save takes the focus", lambda: focus_on(save)
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    mark = orca.mark()
    bus.key(bus.KEY_RETURN)
    saved = (before + " " + bio).strip()
    yield from expect("profile.savedSaid", "the bio saved", mark, lambda text: bio in text, wait=15.0)
    yield "the saved bio is on the bus", lambda: bus.find(
        lambda n: (n.name or "").strip() == saved and bus.has_state(n, pyatspi.STATE_FOCUSABLE))


def search_field_value():
    """Out of the reader to Search: the field is spoken with its placeholder while empty, and by
    its query, never the placeholder, once it holds one."""
    mark = orca.mark()
    bus.key(bus.KEY_ESCAPE)
    yield "the reader closes", lambda: not bus.find(lambda n: spoken(words("Page %1 of %2"), n.name or ""))
    yield from hears(mark, quiet=1.0, wait=4.0)
    search = yield "the Search entry", lambda: bus.pressable(destination("Search"))
    bus.press(search)
    field = yield "the search field", lambda: bus.find(
        lambda n: bus.role_name(n) in ("text", "entry") and n.name in said("Search")
        and bus.has_state(n, pyatspi.STATE_EDITABLE))
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    placeholder = [re.escape(p) for p in said("Search comics...")]

    def refocused():
        # Away to the Search entry and back, as a reader comes back to the field.
        yield "the Search entry takes the focus", lambda: focus_on(destination("Search"))
        yield from hears(orca.mark(), quiet=0.6, wait=3.0)
        mark = orca.mark()
        yield "the search field takes the focus", lambda: focus_on(field)
        ok, lines = yield from hears(mark, [re.escape(n) for n in said("Search")], quiet=1.0)
        return " ".join(lines) if ok else None

    empty = yield from refocused()
    trace(f"the empty search field: {empty!r}")
    if empty is None or not spoken(placeholder, empty):
        fail("field.placeholderWhenEmpty", f"the empty search field was said without its placeholder: {empty!r}")
    bus.typed("dragon")
    yield "the query is in the field", lambda: bus.text_of(field) == "dragon"
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    holding = yield from refocused()
    trace(f"the search field holding a query: {holding!r}")
    if holding is None or spoken(placeholder, holding) or "dragon" not in holding:
        fail("field.value", f"the search field holding 'dragon' was not said by its query alone: {holding!r}")


KEY_BACKSPACE = 0xFF08


def filters_applied():
    """In the narrow layout: filters applied in their sheet bring results that are said by their
    count, and the Filters button says that filters are on."""
    field = yield "the search field", lambda: bus.find(
        lambda n: bus.role_name(n) in ("text", "entry") and n.name in said("Search")
        and bus.has_state(n, pyatspi.STATE_EDITABLE))
    yield "the search field takes the focus", lambda: focus_on(field)
    # A query with results and facets to filter them by, in place of the one there.
    bus.key(KEY_END)
    for _ in range(len(bus.text_of(field) or "")):
        bus.key(KEY_BACKSPACE)
    yield "the field is empty", lambda: bus.text_of(field) == ""
    bus.typed("a")
    yield "the query is in the field", lambda: bus.text_of(field) == "a"
    bus.key(bus.KEY_RETURN)
    filters = yield "the Filters button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Filters")))
    yield "Filters takes the focus", lambda: focus_on(filters)
    yield from hears(orca.mark(), quiet=1.0, wait=4.0)
    bus.press(filters)
    facet = yield "a facet in the filters sheet", lambda: bus.find(
        lambda n: bus.role_name(n) == "check box" and bus.dialog_of(n) is not None)
    bus.toggle(facet)
    apply = yield "the sheet's Apply", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Apply") and bus.dialog_of(n) is not None))
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    mark = orca.mark()
    bus.press(apply)
    yield from expect("filters.appliedCount", "the results of filters applied", mark,
                      words("%1 result%2") + words("No Results"), wait=15.0)
    yield "the filters sheet closes", lambda: not bus.find(
        lambda n: bus.role_name(n) == "check box" and bus.dialog_of(n) is not None)
    yield "the search field again", lambda: focus_on(field)
    yield from hears(orca.mark(), quiet=1.0, wait=3.0)
    mark = orca.mark()
    yield "Filters takes the focus again", lambda: focus_on(filters)
    yield from expect("filters.saysOn", "the Filters button with a filter on", mark, words("Filters are on"))
    # Out of the results, where the profile is offered again.
    cancel = yield "the search's Cancel", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Cancel")))
    bus.press(cancel)


def log_out():
    """Log Out and its confirmation: the question is said with the dialog, no unnamed group is
    said on the way to its buttons, and the sign-in screen says the reader signed out."""
    profile = yield "the Profile button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Profile")))
    bus.press(profile)
    yield from profile_edit()
    log_out_button = yield "the Log Out button", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Log Out") and bus.dialog_of(n) is not None
        and bus.dialog_of(n).name in said("Profile")))
    yield from hears(orca.mark(), quiet=1.0, wait=4.0)
    mark = orca.mark()
    yield "Log Out takes the focus", lambda: focus_on(log_out_button)
    yield from hears(mark, words("Log Out"))
    mark = orca.mark()
    bus.key(bus.KEY_RETURN)
    lines = yield from expect("dialog.confirmation", "the log-out confirmation opening", mark,
                              words("Are you sure you want to log out?"), [r"dialog"])
    confirm = yield "the confirmation's Log Out", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Log Out")
        and bus.dialog_of(n) is not None and bus.dialog_of(n).name in said("Log Out")))
    # What a reader can land in or review on the way to the buttons is named.
    groups = [f"{bus.role_name(n)} {n.name!r}" for n in bus.find_all(
        lambda n: bus.role_name(n) in ("panel", "filler", "page tab list", "layered pane", "tool bar")
        and not (n.name or "").strip(), bus.dialog_of(confirm))]
    if groups:
        fail("dialog.namedGroups", f"the confirmation holds unnamed groups: {groups}")
    # Every control of the dialog, by Tab, as a reader finds its buttons.
    for _ in range(3):
        tab_mark = orca.mark()
        bus.key(bus.KEY_TAB)
        _, more = yield from hears(tab_mark, quiet=0.6, wait=3.0)
        lines = lines + more
    unnamed = [line for line in lines if re.fullmatch(r"(panel|filler|page tab list)(\s.*)?", line.strip(), re.I)]
    if unnamed:
        fail("dialog.namedGroups", f"the confirmation speaks an unnamed group: {unnamed} in {lines}")
    mark = orca.mark()
    bus.press(confirm)
    yield "signed out: the sign-in screen is back", lambda: bus.find(
        lambda n: bus.role_name(n) == "text" and n.name in said("Username"))
    yield from expect("announce.signedOut", "the sign-in screen after log-out", mark, words("Signed out"))


def report():
    return f"; Orca said last: {orca.heard()[-15:]}"


started = time.monotonic()
bus.run(APP_PID, walk(), failures, STEP_TIMEOUT, VISIT_LIMIT, report)
trace(f"the walk took {time.monotonic() - started:.1f} s")
for failure in failures:
    print("FAIL:", failure)
if failures:
    print("--- what Orca said")
    print("\n".join(orca.heard()[-80:]))
sys.exit(1 if failures else 0)
