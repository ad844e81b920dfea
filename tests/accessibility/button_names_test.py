#!/usr/bin/python3
"""The real window on a home with something in every list, read through AT-SPI: in each of the
sidebar's sections a screen reader tells every button apart. No two buttons, tick boxes or
switches of one screen share both their name and their description (a row's "Remove" is "Remove"
and the name of that row's item), and no control is without a name. The Dashboard's health ring
reads as its score.

Usage: button_names_test.py MORVANTIDE_BINARY (under dbus-run-session; exits 77 when skipped).
"""

import collections
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_window import Atspi, Session, pyatspi, showing, wait_for, write  # noqa: E402

DAY = 24 * 3600
# What a reader presses, each of which must differ from the others of its screen.
BUTTONS = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON)
# Everything a reader reaches that must say what it is: the buttons, rows, and fields to type in
# (a text that can be edited, see `unnamed`).
CONTROLS = BUTTONS + (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_ENTRY,
                      pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER)
FIELDS = (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT)
# The accessibles whose name and description the test reads.
READ_ROLES = CONTROLS + FIELDS + (pyatspi.ROLE_PROGRESS_BAR,)

CACHES = ("app-alpha", "app-beta", "app-gamma", "app-delta", "mozilla/firefox/k2x9.default-release/cache2")
DEEP_CACHES = ("yarn", "go-build")


def desktop_entry(name, program):
    return f"[Desktop Entry]\nType=Application\nName={name}\nExec={program}\n".encode()


def plant(root, home):
    """Several of everything a screen lists, namesakes among them (two "notes.txt", two
    "installer.iso", two applications called "Editor"), so that a button named by its words alone
    repeats. Returns whether the downloads could be marked as such (the file system keeps user
    attributes), without which the Malware Scan finds nothing."""
    for name in CACHES + DEEP_CACHES:
        write(os.path.join(home, ".cache", name, "entries", "blob"), b"\0" * 300_000)
    write(os.path.join(home, ".npm", "_logs", "2026-01-02-debug.log"), b"npm log\n" * 100)
    # Two groups of copies; the large files differ in size, so they are no copies.
    notes = b"the same words in two places\n" * 200
    for folder in ("Documents", "Desktop"):
        write(os.path.join(home, folder, "notes.txt"), notes)
    for folder in ("Pictures", "Downloads"):
        write(os.path.join(home, folder, "holiday.jpg"), b"\xff\xd8 a picture kept twice " * 500)
    for folder, size in (("Downloads", 150_000_000), ("Videos", 160_000_000)):
        big = os.path.join(home, folder, "installer.iso")
        write(big)
        os.truncate(big, size)  # takes no room on the disk

    # Everything above dated three days back, so that safe mode lets the caches go.
    then = time.time() - 3 * DAY
    for folder, folders, files in os.walk(home, topdown=False):
        for name in folders + files:
            os.utime(os.path.join(folder, name), (then, then), follow_symlinks=False)

    # Three entries in the Trash, two of one name from different folders.
    trash = os.path.join(home, ".local", "share", "Trash")
    for stored, original, day in (("notes.txt", "Documents/notes.txt", "02"),
                                  ("notes.2.txt", "Desktop/notes.txt", "03"),
                                  ("old-report.txt", "Documents/old-report.txt", "04")):
        write(os.path.join(trash, "files", stored), b"trashed words\n")
        write(os.path.join(trash, "info", stored + ".trashinfo"),
              f"[Trash Info]\nPath={home}/{original}\nDeletionDate=2026-01-{day}T10:00:00\n".encode())

    # Programs started at login, two of them downloaded (the mark a browser leaves on a download).
    programs = os.path.join(home, ".local", "bin")
    marked = True
    for name in ("sync-helper", "photo-helper"):
        program = os.path.join(programs, name)
        os.makedirs(programs, exist_ok=True)
        shutil.copy("/usr/bin/true", program)
        try:
            os.setxattr(program, "user.xdg.origin.url", b"https://example.org/" + name.encode())
        except OSError as error:
            print(f"the Malware Scan is read without findings: {error}")
            marked = False
    autostart = os.path.join(home, ".config", "autostart")
    write(os.path.join(autostart, "sync-client.desktop"), desktop_entry("Sync Client", f"{programs}/sync-helper"))
    write(os.path.join(autostart, "photosync.desktop"), desktop_entry("Photo Sync", f"{programs}/photo-helper"))
    write(os.path.join(autostart, "chat.desktop"), desktop_entry("Chat", "/usr/bin/true"))
    write(os.path.join(root, "system", "config", "autostart", "indexer.desktop"),
          desktop_entry("Indexer", "/usr/bin/true"))

    # Applications in the user's menu and the system's, two of one name.
    applications = os.path.join(home, ".local", "share", "applications")
    for entry, name in (("sketch.desktop", "Sketch"), ("notebook.desktop", "Notebook"), ("editor.desktop", "Editor")):
        write(os.path.join(applications, entry), desktop_entry(name, "/usr/bin/true"))
    write(os.path.join(root, "system", "share", "applications", "editor-classic.desktop"),
          desktop_entry("Editor", "/usr/bin/true"))
    return marked


Read = collections.namedtuple("Read", "role name description accessible")


def is_sidebar(accessible):
    """Whether `accessible` is the sidebar: the part of the window that holds the list of sections
    and the way back to the Dashboard, which every section shares."""
    return any(child is not None and child.getRole() == pyatspi.ROLE_LIST
               and any(row is not None and row.name == "Dashboard" for row in child) for child in accessible)


def read_screen(session):
    """Every showing accessible of the section's screen: the window without its sidebar (whose
    names the list screens' test reads)."""
    found = []

    def walk(accessible, depth):
        for child in accessible:
            if child is None or not showing(child):
                continue
            role = child.getRole()
            # The sidebar sits near the top of the window's tree.
            if depth < 3 and role == pyatspi.ROLE_FILLER and is_sidebar(child):
                continue
            # Each text is a call over the bus: only what is checked below is read.
            said = role in READ_ROLES
            found.append(Read(role, (said and child.name) or "", (said and child.description) or "", child))
            walk(child, depth + 1)

    walk(session.window, 0)
    return found


def buttons_named(read, pattern):
    accepts = re.compile(f"(?:{pattern})$").match
    return [each for each in read if each.role == pyatspi.ROLE_PUSH_BUTTON and accepts(each.name)]


def at_least(count, pattern):
    """Ready once `count` buttons named by `pattern` show (a pattern that both the words alone and
    the words with an item's name match)."""
    return lambda read: len(buttons_named(read, pattern)) >= count


WHY = r"Why is .* here\?"
REVEAL = r"Show .*in File Manager"
# Each section, and what shows once it has listed what the home holds.
SECTIONS = [
    ("Dashboard", at_least(1, "Smart Clean")),
    ("Vesk AI", at_least(1, "Send")),
    ("Smart Clean", at_least(len(CACHES), WHY)),
    ("Deep Clean", at_least(len(CACHES) + len(DEEP_CACHES) + 1, WHY)),
    ("Storage Analyzer", at_least(1, "Rescan")),
    ("Duplicate Finder", at_least(4, REVEAL)),
    ("Large File Finder", at_least(2, REVEAL)),
    ("App Uninstaller", at_least(4, "Uninstall.*\u2026")),
    ("Startup Manager", at_least(4, "Remove.*")),
    ("Memory Optimizer", at_least(1, "Refresh")),
    ("CPU Monitor", None),
    ("Battery", at_least(1, "Refresh")),
    ("SSD Health", at_least(1, "Refresh")),
    ("Network", at_least(1, "Refresh")),
    ("Privacy", None),
    ("Security", at_least(1, "Refresh")),
    ("Malware Scan", at_least(2, REVEAL)),
    ("File Shredder", at_least(2, "Choose Files\u2026")),
    ("File Recovery", at_least(3, "Delete.* Forever")),
    ("History", at_least(1, "Export")),
    ("Automation", None),
    ("Benchmarks", at_least(1, "Run Benchmark")),
    ("System Information", None),
    ("Settings", None),
]


def settled(session, ready):
    """The section's screen once `ready` holds (where given) and two readings a moment apart agree
    on what they read: a list still being filled is not judged half-way."""
    last = []

    def steady():
        read = read_screen(session)
        said = [(each.role, each.name, each.description) for each in read] if ready is None or ready(read) else None
        if said is not None and last == [said]:
            return read
        last[:] = [said]
        time.sleep(0.3)
        return None

    return wait_for(steady, "the screen settled")


def unnamed(each):
    control = each.role in CONTROLS or (each.role in FIELDS and
                                        each.accessible.getState().contains(pyatspi.STATE_EDITABLE))
    return control and not each.name.strip()


def faults_of(section, read):
    """What a reader could not tell apart in the section's screen, or could not name there."""
    faults = []
    said = collections.Counter((each.role, each.name, each.description) for each in read if each.role in BUTTONS)
    for (role, name, description), times in sorted(said.items()):
        if times > 1:
            faults.append(f"{section}: {times} x {Atspi.role_get_name(role)} {name!r} ({description!r})")
    for each in filter(unnamed, read):
        faults.append(f"{section}: a {Atspi.role_get_name(each.role)} without a name ({each.description!r}) "
                      f"in {each.accessible.parent.name!r}")
    return faults


def health_ring_faults(read):
    """The ring is a gauge from 0 to 100 under its caption, which reads the score once the first
    reading of the machine is in."""
    rings = [each.accessible for each in read if each.role == pyatspi.ROLE_PROGRESS_BAR and each.name == "Health Score"]
    if len(rings) != 1:
        return [f"Dashboard: {len(rings)} gauges named 'Health Score'"]
    value = rings[0].queryValue()
    if (value.minimumValue, value.maximumValue) != (0, 100):
        return [f"Dashboard: the health ring reads from {value.minimumValue} to {value.maximumValue}"]
    wait_for(lambda: value.currentValue > 0, "the health ring reading the score")
    return []


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="morvantide-atspi-") as root:
        session = Session(os.path.abspath(sys.argv[1]), root)
        marked = plant(root, session.home)
        faults = []
        with session:
            for section, ready in SECTIONS:
                session.go(section)
                if section == "Malware Scan":
                    session.press("Run Scan")
                    ready = ready if marked else None
                read = settled(session, ready)
                faults += faults_of(section, read)
                if section == "Dashboard":
                    faults += health_ring_faults(read)
        assert not faults, "\n".join(faults)
    print("passed")


if __name__ == "__main__":
    main()
