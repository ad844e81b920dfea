#!/usr/bin/python3
"""The real window, read through AT-SPI: every screen that lists files or items (Large File
Finder, Duplicate Finder, History, File Recovery, Startup Manager, and the Storage Analyzer's
Space Map) is a list under the screen's name whose rows a screen reader can use. Each row is named
by its item and described by its size and place (what starts it and its file, for a startup
item; its date and summary, for a clean in the history); a row's tick box is a tick box whose
state follows a toggle; the Space Map's tiles are its items, and the keyboard moves through
them. Nowhere in the window is a row, button or tick box without a name. A switch toggled as a
reader toggles it does what a click does: Automation's writes the timer that starts Morvantide.

Usage: list_screens_test.py MORVANTIDE_BINARY (under dbus-run-session; exits 77 when skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_window import Atspi, Session, act, descendants, named, pyatspi, showing, wait_for, write  # noqa: E402

DAY = 24 * 3600
# What a screen reader reads a row or tile by: list items, the rows of a tree, a table's cells.
ROWS = (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL)
# Everything a reader reaches that must say what it is.
CONTROLS = ROWS + (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON,
                   pyatspi.ROLE_RADIO_BUTTON)
SIZE = re.compile(r"\b\d+(\.\d+)? (bytes?|KB|MB|GB|TB)\b")


def plant(root, home):
    """A large file, a duplicate pair, an entry in the Trash and an autostart entry."""
    big = os.path.join(home, "Downloads", "installer.iso")
    write(big)
    os.truncate(big, 150_000_000)  # takes no room on the disk
    copy = b"the same words in two places\n" * 200
    write(os.path.join(home, "Documents", "notes.txt"), copy)
    write(os.path.join(home, "Desktop", "notes.txt"), copy)
    trash = os.path.join(home, ".local", "share", "Trash")
    write(os.path.join(trash, "files", "old-report.txt"), b"last year's report\n")
    write(os.path.join(trash, "info", "old-report.txt.trashinfo"),
          f"[Trash Info]\nPath={home}/Documents/old-report.txt\nDeletionDate=2026-01-02T10:00:00\n".encode())
    write(os.path.join(home, ".config", "autostart", "sync-client.desktop"),
          b"[Desktop Entry]\nType=Application\nName=Sync Client\nExec=/usr/bin/true\n")


def showing_below(root):
    """Every showing accessible below `root`, in the tree's order, with its role: one walk of the
    tree, each step a call over the bus."""
    found = []

    def walk(accessible):
        for child in accessible:
            if child is None or not showing(child):
                continue
            found.append((child.getRole(), child))
            walk(child)

    walk(root)
    return found


def rows_of(listing):
    return [each for role, each in showing_below(listing) if role in ROWS]


def unnamed(session):
    """The showing rows, buttons and tick boxes of the window that a reader finds without a name."""
    return [f"{Atspi.role_get_name(role)} in {each.parent.name!r}" for role, each in showing_below(session.window)
            if role in CONTROLS and not (each.name or "").strip()]


def read_list(session, section, listing_name, rows_wanted):
    """Goes to `section`, waits for its list `listing_name` to show `rows_wanted` rows and returns
    them as (name, description) pairs, with the rows themselves; fails on anything unnamed."""
    session.go(section)
    lists = (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE)
    listing = wait_for(lambda: next((each for role, each in showing_below(session.window)
                                     if role in lists and each.name == listing_name), None),
                       f"the list {listing_name!r}")
    rows = wait_for(lambda: (lambda found: found if len(found) >= rows_wanted else None)(rows_of(listing)),
                    f"{rows_wanted} rows in {listing_name!r}")
    read = [(row.name, row.description) for row in rows]
    for name, description in read:
        assert name.strip(), f"{section}: a row without a name ({read})"
    missing = unnamed(session)
    assert not missing, f"{section}: without a name: {missing}"
    return read, rows


def described_with_size(section, read):
    for name, description in read:
        assert SIZE.search(description or ""), f"{section}: {name!r} says no size ({description!r})"


def tick_box_of(row):
    boxes = descendants(row, pyatspi.ROLE_CHECK_BOX)
    assert boxes, f"the row {row.name!r} has no tick box"
    return boxes[0]


def checked(accessible):
    return accessible.getState().contains(pyatspi.STATE_CHECKED)


def enabled(accessible):
    return accessible.getState().contains(pyatspi.STATE_ENABLED)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="morvantide-atspi-") as root:
        session = Session(os.path.abspath(sys.argv[1]), root)
        plant(root, session.home)
        with session:
            # Large files: the row says the file, its size and folder; its tick box ticks it.
            read, rows = read_list(session, "Large File Finder", "Large File Finder", 1)
            assert read == [("installer.iso", "150 MB, ~/Downloads")], read
            box = tick_box_of(rows[0])
            assert box.name == "installer.iso" and not checked(box), (box.name, checked(box))
            act(box, "Toggle")
            wait_for(lambda: checked(tick_box_of(rows_of(named(session.window, pyatspi.ROLE_LIST,
                                                                "Large File Finder"))[0])),
                     "the tick box ticked")
            # Moving it leaves a clean in the history.
            session.press("Move 1 to Trash")
            wait_for(lambda: named(session.window, pyatspi.ROLE_LIST_ITEM, "installer.iso") is None,
                     "the moved file off the list")

            read, rows = read_list(session, "Duplicate Finder", "Duplicate Finder", 2)
            described_with_size("Duplicate Finder", read)
            assert sorted(name for name, _ in read) == ["notes.txt", "notes.txt"], read
            assert sum(1 for row in rows if descendants(row, pyatspi.ROLE_CHECK_BOX)) == 1, read

            read, _ = read_list(session, "History", "History", 1)
            assert read[0][0].startswith("Large File Finder, ") and SIZE.search(read[0][0]), read

            # The Trash holds the report and the file the Large File Finder moved.
            read, _ = read_list(session, "File Recovery", "File Recovery", 2)
            described_with_size("File Recovery", read)
            assert sorted(name for name, _ in read) == ["installer.iso", "old-report.txt"], read
            assert dict(read)["old-report.txt"].startswith("19 bytes, ~/Documents, "), read

            read, rows = read_list(session, "Startup Manager", "Startup Manager", 1)
            assert ("Sync Client", "Autostart entry, ~/.config/autostart/sync-client.desktop") in read, read
            sync = rows[[name for name, _ in read].index("Sync Client")]
            assert checked(tick_box_of(sync)), "Sync Client starts, and its switch says so"

            # The Space Map: its tiles are its items, each named and sized, and the keyboard moves
            # through them from the largest.
            read, tiles = read_list(session, "Storage Analyzer", "Space Map", 3)
            described_with_size("Space Map", read)
            assert {"Documents", "Desktop"} <= {name for name, _ in read}, read
            space_map = tiles[0].parent
            space_map.queryComponent().grabFocus()
            wait_for(lambda: tiles[0].getState().contains(pyatspi.STATE_FOCUSED), "the largest tile focused")
            session.press_key("Right", over=space_map)
            wait_for(lambda: rows_of(space_map)[1].getState().contains(pyatspi.STATE_FOCUSED),
                     "the keyboard on the second tile")

            # Automation's switch, toggled: the user timer is written, and the switch shows it on.
            session.go("Automation")
            switch = session.find(pyatspi.ROLE_CHECK_BOX, "Automatically open Morvantide on a schedule")
            wait_for(lambda: enabled(switch), "Automation's switch taking input")
            act(switch, "Toggle")
            timer = os.path.join(session.home, ".config", "systemd", "user",
                                 "com.brellowfield.morvantide.autoscan.timer")
            wait_for(lambda: os.path.exists(timer) and checked(switch) and enabled(switch),
                     "the timer written and the switch on")
    print("passed")


if __name__ == "__main__":
    main()
