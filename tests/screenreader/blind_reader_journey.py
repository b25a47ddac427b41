#!/usr/bin/python3
# A blind reader's whole visit, keyboard and screen reader only, over the real AT-SPI bus: sign in,
# Home, Rankings, a comic, the reader in both modes, Search with its facets, the library, the
# profile sheet and its Theme list, then Log Out. The client hears what a screen reader hears (see
# ears.py) and checks what a reader relies on at each step:
#   - after every change of screen focus lands on something named (a heading or the first control),
#     never on an unnamed container, and going back returns it to what was opened;
#   - the current tab, sidebar entry and segmented choice say they are selected;
#   - a page turn is heard with the page's label, in both reading modes;
#   - a sheet or dialog is heard with its title (and a confirmation with its question);
#   - the comic's facts come before its comments; the Theme list confirms its choice;
#   - the search field is named by a label, facets keep the focus and are named in words, and
#     the results can be reached past the facets;
#   - a Tab forward reaches every control of the library; each "More" says its comic.
# A failed check is reported and the visit goes on, so one run reports every fault; a step whose
# precondition never comes (a screen that does not open) ends the visit.
import os
import re
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ears as bus  # noqa: E402

APP_PID = int(sys.argv[1])
LANGUAGE = sys.argv[2] if len(sys.argv) > 2 else "en"
# The suite's time limit (scripts/test-session.sh gives 300 s unless MORVI_TEST_TIMEOUT says
# otherwise); the visit gives up ten seconds before it, so its own report is seen.
RUN_LIMIT = float(os.environ.get("MORVI_TEST_TIMEOUT") or 300)
VISIT_LIMIT = max(int(RUN_LIMIT) - 10, 30)
STEP_TIMEOUT = 40.0 * max(1.0, RUN_LIMIT / 180)
# How long the focus must stay put before what it landed on counts: a change of screen may move it
# more than once, and a reader hears every move.
QUIET = 0.7 * bus.PATIENCE
TRACE = os.environ.get("MORVI_SCREENREADER_TRACE") == "1"

ears = bus.Ears(APP_PID, LANGUAGE)
said = ears.said
failures = []
# Checks that only hold once the menus' selected states, the comic's facts and the Theme list's
# behaviour are in place are named here as they run, so a report says which they are.
checked = []

def fail(check, message):
    failures.append(f"[{check}] {message}")


def trace(message):
    if TRACE:
        print("..", message, flush=True)


def named_landing(heard):
    """Somewhere a reader knows where they are: anything named (an unnamed container, such as the
    layered pane of a navigation stack, says nothing but its role)."""
    return heard is not None and heard.name.strip() != ""


def settle(what, mark, quiet_for=QUIET, nothing_after=5.0):
    """Waits until the focus heard since `mark` has stayed put; hands back every focus event heard
    since (an empty list when none came within `nothing_after` seconds)."""
    started = time.monotonic()

    def check():
        focus = ears.focus_since(mark)
        now = time.monotonic()
        # Quiet since the last move and since the wait began: a screen that came a while after
        # the key that asked for it may still move the focus on.
        if focus and now - max(focus[-1].at, started) > quiet_for:
            return ("focus", focus)
        if not focus and now - started > nothing_after * bus.PATIENCE:
            return ("none", [])
        return None
    _, focus = yield what, check
    trace(f"{what}: {focus}")
    return focus


def expect_landing(check, what, mark, accept=named_landing):
    """After a change of screen: every focus move is named, and the last is what `accept` takes."""
    focus = yield from settle(what, mark)
    if not focus:
        fail(check, f"{what}: no focus event at all")
        return None
    unnamed = [h for h in focus if not named_landing(h)]
    if unnamed:
        fail(check, f"{what}: focus went to unnamed containers {unnamed} (heard {focus})")
    if not accept(focus[-1]):
        fail(check, f"{what}: focus ended on {focus[-1]} (heard {focus})")
    return focus[-1]


def selected(node):
    return bus.has_state(node, pyatspi.STATE_SELECTED) or bus.has_state(node, pyatspi.STATE_CHECKED)


def expect_selected(check, what, chosen, others):
    """The chosen entry says it is selected, the others that they are not (dependent check)."""
    checked.append(check)
    if chosen is None:
        fail(check, f"{what}: the chosen entry is not on the bus")
        return
    if not selected(chosen):
        fail(check, f"{what}: {bus.role_name(chosen)} {chosen.name!r} does not say it is selected")
    for other in others:
        if other is not None and selected(other):
            fail(check, f"{what}: {other.name!r} says it is selected too")


def by_name(role, english, root=None):
    names = said(english)
    return bus.find(lambda n: bus.role_name(n) == role and n.name in names, root)


def any_named(english, root=None, roles=None):
    names = said(english)
    return bus.find(lambda n: n.name in names and (roles is None or bus.role_name(n) in roles), root)


CHOICE_ROLES = ("push button", "page tab", "list item", "radio button", "toggle button", "menu item", "check box")


def choice_role(node):
    return bus.role_name(node) in CHOICE_ROLES


def choice(english, root=None):
    """A tab, segment, entry or button by its name, whatever role the kit gives it."""
    names = said(english)
    return bus.find(lambda n: choice_role(n) and n.name in names, root)


def navigation(node):
    """Whether the node is an entry of the sidebar or the tab bar: they sit on the window itself."""
    parent = node.parent
    return parent is not None and bus.role_name(parent) == "frame"


def destination(english):
    names = said(english)
    return bus.find(lambda n: choice_role(n) and n.name in names and navigation(n))


def matches(name, english):
    """Whether a name is the English pattern (with %1, %2 standing for anything) in the reader's
    language."""
    return any(re.fullmatch(re.escape(p).replace("%1", ".+").replace("%2", ".*"), name or "", re.S)
               for p in said(english))


def is_comic(name):
    """A comic's card or result, named "<title> by <authors>" in the reader's language."""
    return any(re.fullmatch(re.escape(p).replace("%1", ".+").replace("%2", ".*"), name or "", re.S)
               for p in said("%1 by %2"))


def focused_node():
    return bus.find(lambda n: bus.has_state(n, pyatspi.STATE_FOCUSED))


def page_label(name):
    """A page's label, "Page 2 of 29" in the reader's language, as (page, count)."""
    for pattern in said("Page %1 of %2"):
        expression = re.escape(pattern).replace("%1", r"(\d+)").replace("%2", r"(\d+)")
        match = re.search(expression, name or "")
        if match:
            return int(match.group(1)), int(match.group(2))
    return None


def announced_pages(mark):
    """The page labels a reader heard since `mark`: a focus, selection or announcement whose source
    (or the selected child) is a page. A page whose name merely changed is not spoken (a pager that
    reuses its pages renames them unheard)."""
    pages = []
    for heard in ears.since(mark):
        if not (heard.focus or heard.kind.startswith("object:selection-changed")
                or heard.kind.startswith("object:active-descendant-changed")
                or heard.kind.startswith("object:announcement")):
            continue
        label = page_label(heard.name.split(" > ")[-1]) or page_label(heard.name)
        if label:
            pages.append(label[0])
    return pages


def maybe(what, find, wait=6.0):
    """What `find` finds within `wait` seconds, or None: for a step the visit can go on without."""
    started = time.monotonic()

    def check():
        found = find()
        if found:
            return ("found", found)
        return ("none", None) if time.monotonic() - started > wait * bus.PATIENCE else None
    _, found = yield what, check
    return found


def tab_through(count, check, what, accept_stop=None):
    """Presses Tab up to `count` times; every stop must be named. Hands back the stops, ending at
    the first that `accept_stop` takes."""
    stops = []
    for _ in range(count):
        mark = ears.mark()
        bus.key(bus.KEY_TAB)
        focus = yield from settle(f"{what}: Tab", mark, quiet_for=0.35, nothing_after=2.5)
        if not focus:
            fail(check, f"{what}: Tab moved the focus nowhere after {stops}")
            return stops
        stop = focus[-1]
        stops.append(stop)
        if not named_landing(stop):
            fail(check, f"{what}: a Tab stop is unnamed: {stop} (stops so far {stops})")
        if accept_stop and accept_stop(stop):
            return stops
    return stops


def journey():
    wide = os.environ.get("MORVI_SCREENREADER_SIZE", "1180x820").split("x")[0] != "390"

    # Sign-in: the screen says where the reader is before anything is pressed.
    yield "the sign-in screen", lambda: bus.find(
        lambda n: bus.role_name(n) == "text" and n.name in said("Username"))
    # The reader may have started listening after the app sent its first focus event: what the
    # tree says has the focus counts as well, as a screen reader asks for it on start.
    focus = yield from settle("focus on the sign-in screen at start", 0, nothing_after=4.0)
    holder = focused_node()
    if not (focus and named_landing(focus[-1])) and not (holder is not None and holder.name):
        fail("focus.signInAtStart", f"nothing named has the focus on the sign-in screen at start (heard {focus})")
    yield from bus.fill_sign_in(ears)
    mark = ears.mark()
    bus.key(bus.KEY_RETURN)

    # Home.
    yield "signed in: Home", lambda: by_name("heading", "Home")
    yield from expect_landing("focus.afterSignIn", "focus after signing in", mark,
                              lambda h: h.name in said("Home") or named_landing(h))
    expect_selected("selected.homeEntry", "Home's sidebar entry or tab", destination("Home"),
                    [destination("Search"), destination("Library")])

    stops = yield from tab_through(6, "focus.homeTabOrder", "Tab through Home")
    trace(f"home stops: {stops}")

    # Rankings, a destination of its own in the sidebar and the tab bar.
    rankings = yield "the Rankings entry", lambda: bus.pressable(destination("Rankings"))
    mark = ears.mark()
    bus.press(rankings)
    yield "Rankings opens", lambda: choice("Most Read")
    yield from expect_landing("focus.rankings", "focus after opening Rankings", mark)
    expect_selected("selected.rankingsEntry", "the Rankings entry", destination("Rankings"), [destination("Home")])
    expect_selected("selected.rankingsSegment", "Most Read", choice("Most Read"), [choice("Most Bookmarked")])
    most_bookmarked = bus.pressable(choice("Most Bookmarked"))
    if most_bookmarked is not None:
        bus.press(most_bookmarked)
        yield "Most Bookmarked is chosen", bus.settled(0.8)
        expect_selected("selected.rankingsSegment", "Most Bookmarked", choice("Most Bookmarked"), [choice("Most Read")])
    stops = yield from tab_through(4, "focus.rankingsTabOrder", "Tab through Rankings")
    trace(f"rankings stops: {stops}")
    mark = ears.mark()
    bus.press(destination("Home"))
    yield "back to Home", lambda: by_name("heading", "Home") and not choice("Most Read")
    yield from expect_landing("focus.homeChosen", "focus after choosing Home", mark)

    # A comic, opened from Home by its card, and back.
    card = yield "a comic card on Home", lambda: bus.pressable(bus.find(
        lambda n: bus.role_name(n) == "push button" and is_comic(n.name)))
    card_name = card.name
    # The rail or list that holds the card: where a reader is back on when a reload of the feed
    # took the card away meanwhile.
    holder_name = card.parent.name if card.parent is not None else ""
    card.queryComponent().grabFocus()
    yield "the card takes the focus", lambda: bus.has_state(card, pyatspi.STATE_FOCUSED)
    mark = ears.mark()
    bus.key(bus.KEY_RETURN)
    read = yield "the comic's page", lambda: bus.pressable(by_name("push button", "Read") or bus.find(
        lambda n: bus.role_name(n) == "push button" and any(
            n.name.startswith(p.split("%1")[0]) for p in said("Continue EP. %1"))))
    landing = yield from expect_landing("focus.comicOpened", "focus after opening a comic", mark)
    trace(f"comic landing {landing}")
    yield from comic_facts(card_name)

    # The reader, from the comic's Read button, in both modes.
    read.queryComponent().grabFocus()
    yield "Read takes the focus", lambda: bus.has_state(read, pyatspi.STATE_FOCUSED)
    read_name = read.name
    mark = ears.mark()
    bus.key(bus.KEY_RETURN)
    yield "the reader opens", lambda: any_named("Reader", roles=("dialog",))
    yield from expect_landing("focus.readerOpened", "focus after opening the reader", mark)
    yield "the reader's pages", lambda: bus.find(lambda n: page_label(n.name) is not None)
    yield from page_turns("vertical")

    # The bars come and go with a tap on the page, or Return on the keys; with a screen reader
    # listening they stay until hidden the same way. One Return only: a second one sent while a
    # slow app still works on the first would hide them again.
    settings = yield from maybe("the reader's Settings button", lambda: bus.pressable(
        by_name("push button", "Settings")), wait=2.0)
    if settings is None:
        bus.key(bus.KEY_RETURN)
        settings = yield "the reader's bars, shown", lambda: bus.pressable(by_name("push button", "Settings"))
    mark = ears.mark()
    bus.press(settings)
    yield "the reader settings sheet", lambda: any_named("Reader Settings", roles=("dialog",))
    yield from expect_dialog("announce.readerSettings", "the reader settings", mark, "Reader Settings")
    vertical = yield "the Vertical choice", lambda: choice("Vertical")
    horizontal = choice("Horizontal")
    expect_selected("selected.readingMode", "Vertical", vertical, [horizontal])
    # The image quality is a drop-down, as in the profile: its choice is its value.
    checked.append("selected.quality")
    quality = bus.find(lambda n: bus.role_name(n) == "combo box" and n.name in said("Image Quality"))
    if quality is None:
        fail("selected.quality", "no Image Quality drop-down in the reader settings")
    elif quality.description not in said("Standard"):
        fail("selected.quality", f"the Image Quality drop-down says {quality.description!r}, not Standard")
    bus.press(horizontal)
    yield "Horizontal is chosen", lambda: bus.find(lambda n: bus.role_name(n) == "page tab list" and (
        n.name in said("Pages") or matches(n.name, "%1, pages")))
    # The choices are asked again as a reader meets them now: the sheet may have made them anew
    # for the new mode, and the state change travels over the bus after the pager shows.
    yield from maybe("Horizontal says it is chosen", lambda: selected(choice("Horizontal") or horizontal), wait=3.0)
    expect_selected("selected.readingMode", "Horizontal", choice("Horizontal") or horizontal,
                    [choice("Vertical") or vertical])
    mark = ears.mark()
    bus.key(bus.KEY_ESCAPE)
    yield "the settings sheet closes", lambda: not any_named("Reader Settings", roles=("dialog",))
    yield from expect_landing("focus.settingsClosed", "focus after closing the reader settings", mark)
    yield from page_turns("horizontal")

    mark = ears.mark()
    bus.key(bus.KEY_ESCAPE)
    yield "the reader closes", lambda: not any_named("Reader", roles=("dialog",))
    yield from expect_landing("focus.readerClosed", "focus after closing the reader", mark,
                              lambda h: h.name == read_name or h.name.startswith(read_name.split(" ")[0]))
    mark = ears.mark()
    bus.key(bus.KEY_ESCAPE)
    yield "back to Home from the comic", lambda: by_name("heading", "Home")
    # Home reloads its feed as it comes back into view, which makes its rails' cards anew: the
    # focus is back on the card, then on its rail if the reload took the card from under it.
    yield from expect_landing("focus.backFromComic", "focus after going back from the comic", mark,
                              lambda h: h.name == card_name or (holder_name and holder_name in (
                                  h.name, h.source.parent.name if h.source and h.source.parent else None)))
    if not any(h.name == card_name for h in ears.focus_since(mark)):
        fail("focus.backFromComic", f"going back from the comic did not return to its card {card_name!r}")

    # The continue-reading card the visit just made: its "More" says which comic.
    def more_buttons():
        return bus.find_all(lambda n: bus.role_name(n) in ("push button", "button menu", "push button menu") and (
            n.name in said("More") or matches(n.name, "More for %1")))
    found = yield from maybe("the continue-reading card's More button", more_buttons, wait=8.0)
    if not found:
        fail("names.moreSaysItsComic", "no continue-reading card with its More button after reading")
    for button in found or []:
        if button.name in said("More"):
            fail("names.moreSaysItsComic", f"a More button does not say which comic it acts on: {button.name!r}")
            break

    yield from search(wide)
    yield from library(wide)
    yield from profile_and_log_out(wide)


def title_of(card_name):
    """The title in a card's name, "<title> by <authors>" in the reader's language (after its
    place, "#3, ", on a ranked card)."""
    for rank in said("#%1"):
        place = re.match(re.escape(rank).replace("%1", r"-?\d+") + ", ", card_name or "")
        if place:
            card_name = card_name[place.end():]
            break
    for p in said("%1 by %2"):
        m = re.fullmatch(re.escape(p).replace("%1", "(.+?)").replace("%2", ".*"), card_name or "", re.S)
        if m:
            return m.group(1)
    return card_name


def comic_facts(card_name):
    """The comic's facts (genres, date, episodes, status, synopsis) follow its title, before any
    comment."""
    checked.append("facts.beforeComments")
    yield "the comic's page is filled", bus.settled(1.0)
    order = [(bus.role_name(n), n.name or bus.text_of(n) or "") for n in bus.walk()]
    names = [name for _, name in order]

    def index_of(predicate, start=0):
        return next((i for i, (role, name) in enumerate(order) if i >= start and predicate(role, name)), None)
    title = title_of(card_name)
    heading = index_of(lambda role, name: role == "heading" and name == title)
    comments = index_of(lambda role, name: name in said("Comments"))
    episodes = index_of(lambda role, name: any(re.search(re.escape(p).replace("%n", r"\d+"), name)
                                               for p in said("%n episode(s)")))
    status = index_of(lambda role, name: name in said("Completed") | said("Ongoing"))
    if heading is None or episodes is None or status is None:
        fail("facts.beforeComments", f"the comic's title {title!r}, episode count or status is not in the tree: "
                                     f"{names[:60]}")
        return
    # Between the title and the episode count: the genres, then the date the comic last changed.
    between = [name for _, name in order[heading + 1:episodes] if name.strip()]
    if len(between) < 2 or not re.search(r"\d", between[-1]):
        fail("facts.beforeComments", f"the comic's genres and date are not read after its title: {between} "
                                     f"(title at {heading}, episodes at {episodes}: {order[max(0, min(heading, episodes) - 3):max(heading, episodes) + 3]})")
    # The synopsis: the stand-in's read as a sentence, after the status.
    synopsis = index_of(lambda role, name: len(name) >= 40 and " follows " in name, status)
    if synopsis is None:
        fail("facts.beforeComments", f"the comic's synopsis is not read after its status: {names[:80]}")
    last_fact = max(episodes, status, synopsis or 0)
    if comments is not None and (last_fact > comments or heading > comments):
        fail("facts.beforeComments", f"the comic's facts come after its comments: {names[:80]}")


def page_turns(mode):
    """Turning pages forward on the keys: each page that comes into view is heard by its label.
    The strip scrolls a screen at a time, so a tall page may take more than one press."""
    check = f"announce.pageTurn.{mode}"
    yield from settle(f"the {mode} reader settles", ears.mark(), nothing_after=1.0)
    mark = ears.mark()
    heard = []
    for _ in range(6 if mode == "vertical" else 2):
        bus.key(bus.KEY_PAGE_DOWN if mode == "vertical" else bus.KEY_RIGHT)
        yield f"a page turn in the {mode} reader", bus.settled(0.8)
        heard = announced_pages(mark)
        if len(set(heard)) >= 2:
            break
    trace(f"{mode} page turns heard {heard}")
    if len(set(heard)) < 2:
        fail(check, f"page turns in the {mode} reader were not heard by their labels "
                    f"(pages heard {heard}; events {ears.since(mark)[-12:]})")
    elif heard != sorted(heard):
        fail(check, f"the {mode} reader announced pages out of order: {heard}")


def expect_dialog(check, what, mark, title, text=None):
    """A sheet or dialog is heard: the focus moves inside it, and it says its title (and text)."""
    focus = yield from settle(f"focus as {what} opens", mark)
    if not focus:
        fail(check, f"{what} opened in silence: no focus event")
        return
    landing = focus[-1]
    # Where the focus went, as its event said (the states a client keeps of other objects may be
    # stale: the bridge tells only the last focused object that it lost the focus).
    holder = bus.dialog_of(landing.source)
    if holder is None:
        fail(check, f"{what}: the focus is not inside a dialog (it is on {landing}, heard {focus})")
        return
    if holder.name not in said(title):
        fail(check, f"{what}: its dialog is named {holder.name!r}")
    if text is not None and not any(t in (holder.description or "") or t in holder.name for t in said(text)):
        fail(check, f"{what}: its dialog does not say {text!r} (name {holder.name!r}, "
                    f"description {holder.description!r})")
    if not named_landing(landing):
        fail(check, f"{what}: the focus inside it is unnamed: {landing}")


def search(wide):
    entry = yield "the Search entry", lambda: bus.pressable(destination("Search"))
    mark = ears.mark()
    bus.press(entry)
    field = yield "the search field", lambda: bus.find(lambda n: bus.role_name(n) in ("text", "entry")
                                                       and bus.has_state(n, pyatspi.STATE_EDITABLE))
    yield from expect_landing("focus.searchChosen", "focus after choosing Search", mark)
    expect_selected("selected.searchEntry", "Search's sidebar entry or tab", destination("Search"),
                    [destination("Home")])
    if field.name in said("Search comics...") or not field.name:
        fail("names.searchFieldLabel", f"the search field is named {field.name!r}, by its placeholder or nothing")
    field.queryComponent().grabFocus()
    yield "the search field takes the focus", lambda: bus.has_state(field, pyatspi.STATE_FOCUSED)
    bus.typed("a")
    yield "the query is in the field", lambda: (bus.text_of(field) or "").endswith("a")
    if bus.text_of(field) != "a":
        fail("names.searchFieldValue", f"the search field's value reads {bus.text_of(field)!r}, not the query")
    mark = ears.mark()
    bus.key(bus.KEY_RETURN)
    yield "search results", lambda: bus.find(lambda n: bus.role_name(n) == "push button"
                                             and n.name in said("Filters")) or bus.find(
        lambda n: bus.role_name(n) == "check box")
    yield "the results settle", bus.settled(1.5)
    counted = [h for h in ears.since(mark) if re.search(r"\d", h.name) and (
        h.focus or h.kind.startswith("object:announcement") or h.role in ("alert", "notification")
        or h.kind.startswith("object:property-change:accessible-name"))]
    if not counted:
        fail("announce.searchResults", f"the results arrived without their count being heard "
                                       f"(heard {ears.since(mark)[-10:]})")

    if not wide:
        filters = yield "the Filters button", lambda: bus.pressable(by_name("push button", "Filters"))
        mark = ears.mark()
        bus.press(filters)
        yield "the filters sheet", lambda: bus.find(lambda n: bus.role_name(n) == "check box")
        yield from expect_landing("focus.filtersOpened", "focus as the filters open", mark)
    facets = bus.find_all(lambda n: bus.role_name(n) == "check box")
    codes = [f.name for f in facets if re.fullmatch(r"[a-z]{2,3}([-_][A-Za-z]{2,4})?", f.name or "")]
    if codes:
        fail("names.languageFacets", f"facets named by raw codes: {codes}")
    facet = facets[0] if facets else None
    if facet is None:
        fail("focus.facetSpace", "no facet to toggle")
    else:
        facet.queryComponent().grabFocus()
        yield "the facet takes the focus", lambda: bus.has_state(facet, pyatspi.STATE_FOCUSED)
        facet_name = facet.name
        was_checked = bus.has_state(facet, pyatspi.STATE_CHECKED)
        mark = ears.mark()
        bus.key(bus.KEY_SPACE)
        yield "the facet is toggled", bus.settled(1.5)
        moved = ears.last_focus(mark)
        now = moved.source if moved is not None else facet
        if now is None or now.name != facet_name:
            fail("focus.facetSpace", f"Space on the facet {facet_name!r} moved the focus to "
                                     f"{bus.role_name(now) + ' ' + repr(now.name) if now else 'nothing'} "
                                     f"(heard {ears.focus_since(mark)})")
        else:
            focus = ears.focus_since(mark)
            unnamed = [h for h in focus if not named_landing(h)]
            if unnamed:
                fail("focus.facetSpace", f"Space on a facet sent the focus through {unnamed}")
        # What the reader knows of the chip's state: what it was told by a state change, or by
        # the focus event of a chip made anew.
        if now is not None and bus.has_state(now, pyatspi.STATE_CHECKED) == was_checked:
            fail("focus.facetSpace", f"the facet {facet_name!r} does not say its new state")
    if wide:
        # Past the facets to the results in one press, not through every chip.
        skip = bus.find(lambda n: bus.role_name(n) == "push button" and n.name in said("Skip to Results"))
        if skip is None:
            fail("focus.pastFacets", "no way past the facet panel to the results")
        else:
            mark = ears.mark()
            bus.press(skip)
            yield from expect_landing("focus.pastFacets", "focus after skipping to the results", mark,
                                      lambda h: h.role == "push button" and is_comic(h.name))
    else:
        mark = ears.mark()
        bus.key(bus.KEY_ESCAPE)
        yield "the filters sheet closes", lambda: not bus.find(lambda n: bus.role_name(n) == "check box")
        # Back on the Filters button, or on the results' count when the toggled facet brought
        # new results.
        yield from expect_landing("focus.filtersClosed", "focus after closing the filters", mark,
                                  lambda h: h.name in said("Filters") or (h.role == "heading" and re.search(r"\d", h.name)))

    cancel = yield "Cancel", lambda: bus.pressable(by_name("push button", "Cancel"))
    mark = ears.mark()
    bus.press(cancel)
    yield from expect_landing("focus.searchCancelled", "focus after Cancel", mark)


def library(wide):
    entry = yield "the Library entry", lambda: bus.pressable(destination("Library"))
    mark = ears.mark()
    bus.press(entry)
    yield "the library", lambda: by_name("heading", "Library")
    yield from expect_landing("focus.libraryChosen", "focus after choosing Library", mark)
    wanted = {e: said(e) for e in ("Profile", "New Folder", "All Bookmarks")}
    stops = yield from tab_through(8, "focus.libraryTabOrder", "Tab through the library")
    reached = {e for e, names in wanted.items() if any(s.name in names for s in stops)}
    missing = set(wanted) - reached
    if missing:
        fail("focus.libraryTabOrder", f"forward Tab does not reach {sorted(missing)} (stops {stops})")


def profile_and_log_out(wide):
    profile = yield "the Profile button", lambda: bus.pressable(by_name("push button", "Profile"))
    mark = ears.mark()
    bus.press(profile)
    yield "the profile sheet", lambda: any_named("Profile", roles=("dialog",))
    yield from expect_dialog("announce.profileSheet", "the profile sheet", mark, "Profile")

    yield from theme_list()

    log_out = yield "the Log Out button", lambda: bus.pressable(by_name("push button", "Log Out"))
    log_out.queryComponent().grabFocus()
    yield "Log Out takes the focus", lambda: bus.has_state(log_out, pyatspi.STATE_FOCUSED)
    mark = ears.mark()
    bus.press(log_out)
    yield "the confirmation", lambda: bus.pressable(by_name("push button", "Cancel"))
    yield from expect_dialog("announce.logOutConfirmation", "the log-out confirmation", mark, "Log Out",
                             "Are you sure you want to log out?")
    cancel = bus.pressable(by_name("push button", "Cancel"))
    mark = ears.mark()
    bus.press(cancel)
    yield "the confirmation closes", lambda: not bus.find(
        lambda n: bus.role_name(n) == "push button" and n.name in said("Cancel"))
    yield from expect_landing("focus.confirmationCancelled", "focus after Cancel in the confirmation", mark,
                              lambda h: h.name in said("Log Out"))
    log_out = yield "the Log Out button again", lambda: bus.pressable(by_name("push button", "Log Out"))
    bus.press(log_out)
    confirm = yield "the confirmation again", lambda: bus.pressable(by_name("push button", "Cancel")) and bus.pressable(
        bus.find(lambda n: bus.role_name(n) == "push button" and n.name in said("Log Out")
                 and bus.dialog_of(n) is not None and bus.dialog_of(n).name in said("Log Out")))
    mark = ears.mark()
    bus.press(confirm)
    yield "signed out: the sign-in screen is back", lambda: bus.find(
        lambda n: bus.role_name(n) == "text" and n.name in said("Username"))
    yield from expect_landing("focus.afterLogOut", "focus after logging out", mark, lambda h: any(
        h.name in said(e) for e in ("Morvi Comic", "Username", "Password", "Log In")))


def theme_list():
    """Return on the closed Theme box opens its list once; the arrows on the closed box change
    nothing unheard; a choice is confirmed."""
    checked.append("theme.returnOpensOnce")
    checked.append("theme.arrowsOnClosedBox")
    checked.append("theme.choiceConfirmed")
    theme = yield from maybe("the profile's Theme list", lambda: bus.find(
        lambda n: bus.role_name(n) == "combo box" and n.name in said("Theme")))
    if theme is None:
        fail("theme.returnOpensOnce", "no Theme drop-down on the profile sheet")
        return
    theme.queryComponent().grabFocus()
    yield "the Theme list takes the focus", lambda: bus.has_state(theme, pyatspi.STATE_FOCUSED)
    before = theme.description
    mark = ears.mark()
    bus.key(bus.KEY_DOWN)
    yield "an arrow on the closed Theme box", bus.settled(1.0)
    after = theme.description
    # A description that changes unheard is silence: a reader hears the box's new value only by a
    # focus, name, value or selection event that carries it.
    if after != before and not any(
            (h.focus or h.kind.startswith(("object:property-change:accessible-name", "object:value-changed",
                                           "object:selection-changed")))
            and after and after in (h.name + " " + h.description) for h in ears.since(mark)):
        fail("theme.arrowsOnClosedBox", f"an arrow on the closed box changed the theme from {before!r} to "
                                        f"{after!r} without a word")
    # The arrow may open the list on the current choice instead (as a desktop drop-down does):
    # closed again before Return is tried on the closed box.
    if bus.has_state(theme, pyatspi.STATE_EXPANDED):
        bus.key(bus.KEY_ESCAPE)
        yield "the list the arrow opened closes", lambda: not bus.has_state(theme, pyatspi.STATE_EXPANDED)
    bus.key(bus.KEY_RETURN)
    yield "Return on the closed box", bus.settled(1.0)
    if not bus.has_state(theme, pyatspi.STATE_EXPANDED):
        fail("theme.returnOpensOnce", "Return on the closed Theme box did not leave its list open")
        return
    mark = ears.mark()
    bus.key(bus.KEY_DOWN)
    yield "the arrow in the open list", bus.settled(0.8)
    bus.key(bus.KEY_RETURN)
    yield "the choice", lambda: not bus.has_state(theme, pyatspi.STATE_EXPANDED)
    yield "the choice is confirmed", bus.settled(1.0)
    chosen = theme.description
    confirmed = [h for h in ears.since(mark) if h.kind.startswith("object:property-change") or h.focus]
    if not any(chosen and chosen in (h.name + " " + h.description) for h in confirmed):
        fail("theme.choiceConfirmed", f"the choice {chosen!r} was not confirmed (heard {ears.since(mark)[-8:]})")


def report():
    focus = ears.focus_since(max(0, len(ears.heard) - 400))[-10:]
    return f"; the last focus events: {focus}\n--- the tree\n{bus.outline()}"


bus.run(APP_PID, journey(), failures, STEP_TIMEOUT, VISIT_LIMIT, report)

DEPENDENT = ("selected.", "facts.", "theme.")
for failure in failures:
    print("FAIL:", failure)
print("checks that rely on the menus' selected states, the comic's facts and the Theme list:",
      sorted(set(checked)))
sys.exit(1 if failures else 0)
