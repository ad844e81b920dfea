#!/usr/bin/python3
"""The real window on a screen smaller than it would like, read through AT-SPI: on a virtual display
of the given size with a 48-pixel panel along its bottom (the work area a desktop's window manager
sets), at the given scale, the window lies within the work area, and in every section the main
button lies within it too, where the pointer reaches it and a reader can press it. When the panel
grows, the window shrinks to the room left.

Usage: screen_fit_test.py MORVANTIDE_BINARY WIDTHxHEIGHT [SCALE]
(under dbus-run-session; exits 77 when skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_window import Session, descendants, pyatspi, wait_for  # noqa: E402

PANEL = 48
# Each section and what a user comes to it to press: the name of its main button (a pattern, for
# names that say a count or a size). On the test's empty home some screens show no button: their
# lists are empty, or they only report.
MAIN_BUTTONS = [
    ("Dashboard", "Smart Clean"),
    ("Vesk AI", "Send"),
    ("Smart Clean", r"Move .* to Trash|Scan Again"),
    ("Deep Clean", r"Move .* to Trash|Scan Again"),
    ("Storage Analyzer", "Rescan"),
    ("Duplicate Finder", r"Move .* to Trash"),
    ("Large File Finder", r"Move .*to Trash"),
    ("App Uninstaller", None),
    ("Startup Manager", None),
    ("Memory Optimizer", "Refresh"),
    ("CPU Monitor", None),
    ("Battery", "Refresh"),
    ("SSD Health", "Refresh"),
    ("Network", "Refresh"),
    ("Privacy", None),
    ("Security", "Refresh"),
    ("Malware Scan", "Run Scan"),
    ("File Shredder", "Shred Permanently"),
    ("File Recovery", None),
    ("History", "Export"),
    ("Automation", None),
    ("Benchmarks", "Run Benchmark"),
    ("System Information", None),
    ("Settings", "Check for Updates Now\u2026"),
]


def extents(accessible):
    return accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def within(inner, outer):
    return (inner.x >= outer.x and inner.y >= outer.y and inner.x + inner.width <= outer.x + outer.width
            and inner.y + inner.height <= outer.y + outer.height)


def describe(box):
    return f"{box.width}x{box.height} at {box.x},{box.y}"


class Area:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height


def reaches(window, button):
    """Whether the pointer at the button's middle points at the button, as the window itself
    answers: a button scrolled out of view, or hidden under another part, is not reached."""
    box = extents(button)
    found = window.queryComponent().getAccessibleAtPoint(box.x + box.width // 2, box.y + box.height // 2,
                                                          pyatspi.DESKTOP_COORDS)
    while found is not None and found != button:
        found = found.parent
    return found is not None


def main_button(session, section, pattern):
    accepts = re.compile(f"(?:{pattern})$").match
    return wait_for(lambda: next((each for each in descendants(session.window, pyatspi.ROLE_PUSH_BUTTON)
                                  if accepts(each.name or "")), None),
                    f"{section}: its main button {pattern!r}")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    width, height = (int(each) for each in sys.argv[2].split("x"))
    scale = float(sys.argv[3]) if len(sys.argv) == 4 else 1.0
    env = {"QT_SCALE_FACTOR": sys.argv[3]} if len(sys.argv) == 4 else {}
    with tempfile.TemporaryDirectory(prefix="morvantide-atspi-") as root:
        with Session(os.path.abspath(sys.argv[1]), root, screen=(width, height), panel=PANEL, env=env) as session:
            # The reader measures in the window's own pixels: the display's divided by the scale.
            work_area = Area(0, 0, round(width / scale), round((height - PANEL) / scale))
            window = session.window
            wait_for(lambda: within(extents(window), work_area),
                     f"the window within the work area {describe(work_area)}", seconds=10)
            for section, pattern in MAIN_BUTTONS:
                session.go(section)
                if pattern is None:
                    continue
                button = main_button(session, section, pattern)
                # A reader takes a control to the focus before pressing it; a screen taller than
                # the window scrolls it into view.
                # A disabled button takes no focus, but must be in view all the same.
                if button.getState().contains(pyatspi.STATE_ENABLED):
                    button.queryComponent().grabFocus()
                    wait_for(lambda: button.getState().contains(pyatspi.STATE_FOCUSED),
                             f"{section}: {button.name!r} focused")
                wait_for(lambda: within(extents(button), extents(window)), f"{section}: {button.name!r} in view",
                         seconds=5)
                box = extents(button)
                assert within(box, work_area), f"{section}: {button.name!r} at {describe(box)}, off the work area"
                assert within(box, extents(window)), f"{section}: {button.name!r} at {describe(box)}, off the window"
                assert reaches(window, button), f"{section}: {button.name!r} out of the pointer's reach"
                if button.getState().contains(pyatspi.STATE_ENABLED):
                    actions = button.queryAction()
                    assert "Press" in [actions.getName(i) for i in range(actions.nActions)], section

            # A taller panel leaves less room, and the window follows it.
            session.set_work_area(0, 0, width, height - 3 * PANEL)
            smaller = Area(0, 0, round(width / scale), round((height - 3 * PANEL) / scale))
            wait_for(lambda: extents(window).height <= smaller.height,
                     f"the window within the work area {describe(smaller)} left by a taller panel", seconds=10)
    print("passed")


if __name__ == "__main__":
    main()
