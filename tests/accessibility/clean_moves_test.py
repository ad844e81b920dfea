#!/usr/bin/python3
"""The real window, read through AT-SPI: what Smart Clean moved to the Trash is offered by no list
afterwards, not even by the Dashboard's result from before the move, and a file made later where
a moved cache was stays where it is.

Usage: clean_moves_test.py MORVANTIDE_BINARY (under dbus-run-session; exits 77 when skipped).
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_window import Session, act, descendants, named, pyatspi, text_of, wait_for  # noqa: E402

CACHES = ("app-alpha", "app-beta")
DAY = 24 * 3600
QUESTION = "Move reclaimable items to Trash?"


def plant(home):
    """Two caches of 2 MB in ~/.cache, everything dated three days back, so safe mode lets them go."""
    for name in CACHES:
        folder = os.path.join(home, ".cache", name, "c")
        os.makedirs(folder)
        with open(os.path.join(folder, "blob"), "wb") as blob:
            blob.write(b"\0" * 2_000_000)
    then = time.time() - 3 * DAY
    for folder, folders, files in os.walk(home, topdown=False):
        for name in folders + files:
            os.utime(os.path.join(folder, name), (then, then), follow_symlinks=False)
    os.utime(home, (then, then))


def tile_detail(session, title):
    """The line under the title of one of the Dashboard's summary tiles ("2 items · 4 MB")."""
    label = session.find(pyatspi.ROLE_LABEL, title)
    siblings = [child for child in label.parent if child.getRole() == pyatspi.ROLE_LABEL]
    return siblings[siblings.index(label) + 1].name if label in siblings[:-1] else None


def row_names(listing):
    """The names of a list's rows, hidden ones included (a closed card still holds its rows)."""
    return sorted(row.name for row in descendants(listing, pyatspi.ROLE_LIST_ITEM, only_showing=False))


def dashboard_offers(session):
    """What the Dashboard's result offers to move: the junk tile's count, and the names its
    confirmation lists (None when its move button is disabled). The question is answered with
    Cancel."""
    count = wait_for(lambda: tile_detail(session, "Junk & caches"), "the Dashboard's junk tile").split(" \u00b7 ")[0]
    move = session.find(pyatspi.ROLE_PUSH_BUTTON, "Move to Trash")
    if not move.getState().contains(pyatspi.STATE_ENABLED):
        return count, None
    act(move, "Press")
    question = session.find(pyatspi.ROLE_ALERT, QUESTION)
    session.press("Show Details\u2026", within=question)
    details = wait_for(lambda: descendants(question, pyatspi.ROLE_TEXT), "the question's list of names")[0]
    names = sorted(text_of(details).splitlines())
    session.press("Cancel", within=question)
    wait_for(lambda: named(session.app, pyatspi.ROLE_ALERT, QUESTION) is None, "the question closed")
    return count, names


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="morvantide-atspi-") as root:
        session = Session(os.path.abspath(sys.argv[1]), root)
        plant(session.home)
        cache = os.path.join(session.home, ".cache")
        with session:
            session.press("Scan Everything")
            count = wait_for(lambda: tile_detail(session, "Junk & caches"), "the smart scan's result")
            assert count.startswith("2 items"), count
            offers = dashboard_offers(session)
            assert offers == ("2 items", list(CACHES)), offers

            session.go("Smart Clean")
            listing = session.find(pyatspi.ROLE_LIST, "Smart Clean")
            wait_for(lambda: row_names(listing) == list(CACHES), f"Smart Clean listing {CACHES}")
            session.press(lambda name: name.startswith("Move ") and name.endswith(" to Trash"))
            wait_for(lambda: row_names(listing) == [], "Smart Clean's list emptied by its move")
            for name in CACHES:
                assert not os.path.lexists(os.path.join(cache, name)), f"{name} was not moved"

            session.go("Dashboard")
            offers = dashboard_offers(session)
            assert offers[0] == "0 items" and not set(CACHES) & set(offers[1] or []), offers

            # A program makes the cache again: nothing in the window is the folder that moved.
            fresh = os.path.join(cache, "app-alpha", "c", "fresh.txt")
            os.makedirs(os.path.dirname(fresh))
            with open(fresh, "w") as file:
                file.write("written after the clean\n")
            offers = dashboard_offers(session)
            assert offers[0] == "0 items" and "app-alpha" not in (offers[1] or []), offers
            session.go("Smart Clean")
            session.find(pyatspi.ROLE_LABEL, "Nothing significant found to clean right now.")
            assert named(session.app, pyatspi.ROLE_LIST_ITEM, "app-alpha") is None, "Smart Clean offers app-alpha"
            assert os.path.exists(fresh), "fresh.txt was moved"
    print("passed")


if __name__ == "__main__":
    main()
