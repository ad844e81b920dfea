"""The real window on a virtual display, read through AT-SPI as a screen reader reads it.

`Session` builds a private home, starts Xvfb and the application in it with Qt's accessibility
bridge on, and finds the application on the accessibility bus; its finders poll the accessible
tree until what they look for shows, or fail at a deadline. Run under a private session bus
(dbus-run-session): the accessibility bus is started on it and ends with it.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

SKIPPED = 77  # CTest's SKIP_RETURN_CODE


def skip(message):
    print(f"skipped: {message}")
    sys.exit(SKIPPED)


try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
    import pyatspi
except (ImportError, ValueError) as error:
    skip(f"the AT-SPI reader is missing ({error}); scripts/install-deps.sh installs python3-pyatspi")

# How long one step may take to show in the window before the test fails.
STEP_SECONDS = 30
# How often the tree is read again while waiting.
POLL_SECONDS = 0.05


def _die_with_parent():
    # A test killed at its timeout leaves no display or application behind.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def wait_for(read, what, seconds=STEP_SECONDS):
    """Calls `read` until it returns something true and returns that; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = read()
        except GLib.GError:  # what was read went away under the reader: read again
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"not within {seconds} s: {what}")
        time.sleep(POLL_SECONDS)


def write(path, data=b"", mode=0o644):
    """Writes a file of the fixture home, with the folders it needs."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)
    os.chmod(path, mode)


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def descendants(root, role, only_showing=True):
    """Every accessible below `root` of `role`, in the tree's order; hidden parts are passed over
    unless `only_showing` is false."""
    found = []

    def walk(accessible):
        for child in accessible:
            if child is None or (only_showing and not showing(child)):
                continue
            if child.getRole() == role:
                found.append(child)
            walk(child)

    walk(root)
    return found


def named(root, role, name):
    """The showing accessible below `root` of `role` named `name` (or whose name `name` accepts,
    given a function), or None."""
    accepts = name if callable(name) else lambda each: each == name
    return next((each for each in descendants(root, role) if accepts(each.name)), None)


def act(accessible, action):
    """Does the accessible's action named `action` ("Press", "Toggle"), as a screen reader does."""
    actions = accessible.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) == action:
            actions.doAction(index)
            return
    raise AssertionError(f"{accessible.name!r} has no action {action!r}")


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


class Session:
    """The application started on a virtual display with HOME and every XDG folder in `root`."""

    def __init__(self, binary, root, screen=(1600, 1000), panel=0, env=None):
        """`screen` is the virtual display's size in pixels; `panel` the height of a panel along
        its bottom edge, which the work area leaves out as a desktop's panel does; `env` more of
        the application's environment (QT_SCALE_FACTOR, say)."""
        if shutil.which("Xvfb") is None:
            skip("Xvfb is missing; scripts/install-deps.sh installs it")
        self.root = root
        self.home = os.path.join(root, "home")
        self.screen = screen
        self.panel = panel
        self._extra_env = dict(env or {})
        self._processes = []
        self._binary = binary

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        read_end, write_end = os.pipe()
        # It keeps what the root window holds when the last client leaves (the work area set below).
        width, height = self.screen
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                     "-noreset"], pass_fds=[write_end])
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise AssertionError("Xvfb did not start")
        self.display = f":{display}"
        if self.panel:
            self.set_work_area(0, 0, width, height - self.panel)

        folders = {
            "XDG_CONFIG_HOME": ".config", "XDG_DATA_HOME": ".local/share", "XDG_CACHE_HOME": ".cache",
            "XDG_STATE_HOME": ".local/state",
        }
        env = {key: value for key, value in os.environ.items() if key != "WAYLAND_DISPLAY"}
        env.update({key: os.path.join(self.home, folder) for key, folder in folders.items()})
        # The system's folders too: the application reads what they list and must find only the test's.
        for key, folder in (("XDG_CONFIG_DIRS", "system/config"), ("XDG_DATA_DIRS", "system/share"),
                            ("XDG_RUNTIME_DIR", "run"), ("TMPDIR", "tmp")):
            env[key] = os.path.join(self.root, folder)
            os.makedirs(env[key], mode=0o700, exist_ok=True)
        for folder in folders.values():
            os.makedirs(os.path.join(self.home, folder), exist_ok=True)
        env.update(HOME=self.home, DISPLAY=self.display, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.update(self._extra_env)
        app = self._spawn([self._binary], env=env, cwd=self.home)

        Atspi.set_timeout(5000, 15000)
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            return next((each for each in desktop if each is not None and each.get_process_id() == app.pid), None)
        self.app = wait_for(application, "the application on the accessibility bus (at-spi2-core starts it)")
        # The reader runs no event loop, so it would never hear of changes to what it cached.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.window = wait_for(lambda: named(self.app, pyatspi.ROLE_FRAME, "Morvantide"), "the main window")

    def _x11(self):
        """libX11 with the calls this reader makes, and a connection to the virtual display."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            raise AssertionError(f"the display {self.display} could not be opened")
        return x11, connection

    def set_work_area(self, x, y, width, height):
        """Sets the root window's _NET_WORKAREA, where a desktop's window manager says what its
        panels leave to windows."""
        x11, connection = self._x11()
        try:
            x11.XInternAtom.restype = ctypes.c_ulong
            x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            x11.XDefaultRootWindow.restype = ctypes.c_ulong
            x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                            ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
            cardinal = 6  # XA_CARDINAL
            values = (ctypes.c_long * 4)(x, y, width, height)  # format 32 is passed as longs
            x11.XChangeProperty(connection, x11.XDefaultRootWindow(connection),
                                x11.XInternAtom(connection, b"_NET_WORKAREA", 0), cardinal, 32, 0,
                                values, 4)
            x11.XFlush(connection)
        finally:
            x11.XCloseDisplay(connection)

    def _spawn(self, command, **options):
        process = subprocess.Popen(command, preexec_fn=_die_with_parent, stdout=subprocess.DEVNULL, **options)
        self._processes.append(process)
        return process

    def __exit__(self, *exception):
        for process in reversed(self._processes):
            process.kill()
            process.wait()
        return False

    def find(self, role, name, within=None):
        """Waits until an accessible of `role` named `name` (see `named`) shows in the application,
        or below `within`."""
        return wait_for(lambda: named(within or self.app, role, name), f"{Atspi.role_get_name(role)} {name!r}")

    def press(self, name, within=None):
        """Presses the showing button named `name` (see `named`), or the one below `within`, once
        it is enabled."""
        def enabled():
            button = named(within or self.app, pyatspi.ROLE_PUSH_BUTTON, name)
            return button if button is not None and button.getState().contains(pyatspi.STATE_ENABLED) else None
        act(wait_for(enabled, f"an enabled button {name!r}"), "Press")

    def press_key(self, keysym, over=None):
        """Presses and releases the key `keysym` ("Right", "Return") on the virtual display, as a
        keyboard does, with the pointer over the accessible `over` first where one is given (with
        no window manager, the keyboard goes to the window under the pointer)."""
        x11 = ctypes.CDLL("libX11.so.6")
        xtest = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                               ctypes.c_ulong]
        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            raise AssertionError(f"the display {self.display} could not be opened")
        try:
            if over is not None:
                extents = over.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                xtest.XTestFakeMotionEvent(connection, -1, extents.x + extents.width // 2,
                                           extents.y + extents.height // 2, 0)
            keycode = x11.XKeysymToKeycode(connection, x11.XStringToKeysym(keysym.encode()))
            xtest.XTestFakeKeyEvent(connection, keycode, 1, 0)
            xtest.XTestFakeKeyEvent(connection, keycode, 0, 0)
            x11.XFlush(connection)
        finally:
            x11.XCloseDisplay(connection)

    def go(self, section):
        """Chooses `section` in the sidebar, as a reader chooses a row of a list; a row scrolled
        out of the sidebar's view is chosen as well."""
        def row():
            return next((each for each in descendants(self.app, pyatspi.ROLE_LIST_ITEM, only_showing=False)
                         if each.name == section), None)
        act(wait_for(row, f"the sidebar's row {section!r}"), "Toggle")
