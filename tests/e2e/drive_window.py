"""Drives the running program as a user would, through key presses and mouse
clicks (xdotool) and window-manager requests, and reads what it shows through
the accessibility bus and the window's X properties.

    drive_window.py PROGRAM EXPECTED_TEXT_TOOL ARTIFACT_DIR

Every wait wakes on the events that could end it (accessibility events of the
program, property changes of its windows), with a slow tick as a safety net,
and gives up only after a generous limit (TRELISCA_E2E_WAIT seconds, 60 by
default), so a busy machine slows the run down without failing it. A failed
check does not stop the run: the next one starts from a fresh state where it
needs one, and at the end every failure is listed with what was seen.
"""
import ctypes
import os
import subprocess
import sys
import traceback

import pyatspi
from gi.repository import GLib

from e2e_waiting import WAIT, Failure, check, failures, finish, wait_for, wake, wake_on_accessibility_events

PROGRAM, EXPECTED_TOOL, ARTIFACTS = sys.argv[1:4]
TITLE = "trelisca"
CAPTION = "Trelisca"
OUTER_GEOMETRY = (288, 94, 682, 358)
SCREEN = (0, 0, 1280, 1024)  # the virtual screen of run_e2e.sh, no panels
LONG_INPUT = "9" * 4065  # its message is 4096 characters long


# ---- waiting on events -----------------------------------------------------

spies = []


def spy_on(*xprop_arguments):
    """Wakes waits whenever the named X properties change."""
    spy = subprocess.Popen(["stdbuf", "-oL", "xprop", "-spy", *xprop_arguments], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    channel = GLib.IOChannel.unix_new(spy.stdout.fileno())
    channel.set_flags(GLib.IOFlags.NONBLOCK)

    def on_output(source, condition):
        if condition & (GLib.IO_HUP | GLib.IO_ERR):
            return False
        try:
            source.read()
        except GLib.Error:
            pass
        return wake()

    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_output)
    spies.append(spy)


def stop_spies():
    for spy in spies:
        spy.kill()
        spy.wait()
    spies.clear()


wake_on_accessibility_events(
    "object:text-changed", "object:state-changed", "object:children-changed",
    "object:property-change", "window", "focus")
spy_on("-root", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW")


# ---- the X side ------------------------------------------------------------

def run(*command, timeout=None):
    return subprocess.run(command, check=True, capture_output=True, text=True,
                          timeout=WAIT if timeout is None else timeout).stdout.strip()


def xdotool(*arguments):
    return run("xdotool", *arguments)


def window_with_name(name):
    """A visible window captioned exactly name (xdotool's search ignores case)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                           capture_output=True, text=True, timeout=WAIT).stdout.split()
    exact = [window for window in found if xdotool("getwindowname", window) == name]
    return exact[0] if exact else None


def prop(window, name):
    """The value of an X property as xprop prints it, or None when unset."""
    line = run("xprop", "-id", window, name)
    return line.split(" = ", 1)[1] if " = " in line else None


def atoms(window, name):
    value = prop(window, name)
    return set() if value is None else {atom.strip() for atom in value.split(",")}


def outer_geometry(window):
    """The frame's position and size: the client's plus the manager's extents."""
    values = {}
    for line in run("xwininfo", "-id", window).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    extents = prop(window, "_NET_FRAME_EXTENTS")
    if extents is None:
        return None
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    width, height = int(values["Width"]), int(values["Height"])
    left, right, top, bottom = (int(v) for v in extents.split(","))
    return (x - left, y - top, width + left + right, height + top + bottom)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_wm_state(window, add, *states):
    """Asks the window manager to add or remove _NET_WM_STATE atoms, as a
    pager or a title bar button does."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the display")
    event = _Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = xlib.XInternAtom(display, b"_NET_WM_STATE", 0)
    event.xclient.format = 32
    event.xclient.data[0] = 1 if add else 0
    for index, state in enumerate(states[:2]):
        event.xclient.data[1 + index] = xlib.XInternAtom(display, state.encode(), 0)
    event.xclient.data[3] = 2  # from a pager or the user's direct action
    mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
    xlib.XSendEvent(display, xlib.XDefaultRootWindow(display), 0, mask, ctypes.byref(event))
    xlib.XCloseDisplay(display)


# ---- the accessibility side --------------------------------------------------

def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == TITLE:
            return app
    return None


def find(root, name, role=None):
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.name == name
        and (role is None or node.getRole() == role))


def top_level(app, name, *roles):
    """The showing top-level window of that name and one of the roles; the
    bus may still list windows that are gone."""
    for index in reversed(range(app.childCount)):
        child = app.getChildAtIndex(index)
        if (child is not None and child.name == name and child.getRole() in roles
                and has_state(child, pyatspi.STATE_SHOWING)):
            return child
    return None


def has_state(node, state):
    return node.getState().contains(state)


def text_of(node):
    return node.queryText().getText(0, -1)


def describe_tree(node, depth=0, limit=60):
    lines = []

    def visit(current, level):
        if current is None or len(lines) >= limit:
            return
        try:
            text = text_of(current)[:40] if "Text" in pyatspi.listInterfaces(current) else ""
        except Exception:
            text = ""
        lines.append("%s%s %r %r" % ("  " * level, current.getRoleName(), current.name, text))
        for index in range(current.childCount):
            visit(current.getChildAtIndex(index), level + 1)

    visit(node, depth)
    return "\n".join(lines)


def map_state(window):
    """IsViewable once the window and its ancestors are mapped."""
    for line in run("xwininfo", "-id", window).splitlines():
        if "Map State:" in line:
            return line.split(":", 1)[1].strip()
    return None


def click(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2))
    xdotool("click", "1")


def type_into_focus(text):
    xdotool("type", "--delay", "30", text)


def screenshot(name, geometry):
    x, y, width, height = geometry
    path = os.path.join(ARTIFACTS, name)
    run("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage", path)
    return path


def expected_texts(*numbers):
    return run(EXPECTED_TOOL, *(str(n) for n in numbers)).splitlines()


# ---- one run of the program ------------------------------------------------

class Session:
    """One run of the program, with its window found on both sides."""

    count = 0

    def __init__(self):
        Session.count += 1
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        environment.pop("QT_QPA_PLATFORM", None)
        self.log = os.path.join(ARTIFACTS, "program-%d.log" % Session.count)
        self.process = subprocess.Popen([PROGRAM], env=environment, cwd=ARTIFACTS,
                                        stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        self.window, self.app = None, None
        try:
            self.find_window()
        except Exception:
            self.end()
            raise

    def find_window(self):
        self.window = wait_for("the main window", lambda: window_with_name(CAPTION))
        spy_on("-id", self.window, "_NET_WM_STATE", "_NET_FRAME_EXTENTS", "WM_STATE")
        self.app = wait_for("the program on the accessibility bus", application)
        self.edit1 = wait_for("Edit1", lambda: find(self.app, "n", pyatspi.ROLE_TEXT))
        self.edit2 = wait_for("Edit2", lambda: find(self.app, "Nodi attesi", pyatspi.ROLE_TEXT))
        self.calcola = wait_for("Calcola", lambda: find(self.app, "Calcola", pyatspi.ROLE_PUSH_BUTTON))
        self.esci = wait_for("<-- Esci", lambda: find(self.app, "<-- Esci", pyatspi.ROLE_PUSH_BUTTON))
        wait_for("Edit1 to have the focus", lambda: has_state(self.edit1, pyatspi.STATE_FOCUSED))

    def replace_input(self, text):
        # Keys go where the X input focus is: only once the window is mapped,
        # active and has it, and Edit1 has taken the click, are they typed.
        # A window just restored may still be on its way (and Edit1's place on
        # the screen not yet updated): a click that was lost is made again.
        wait_for("the main window to be mapped", lambda: map_state(self.window), lambda seen: seen == "IsViewable")
        wait_for("the main window to be active", lambda: xdotool("getactivewindow"), lambda seen: seen == self.window)
        wait_for("the main window to have the input focus", lambda: xdotool("getwindowfocus"),
                 lambda seen: seen == self.window)

        clicks = [0]

        def click_into_edit1():
            if clicks[0] and has_state(self.edit1, pyatspi.STATE_FOCUSED):
                return True
            clicks[0] += 1
            click(self.edit1)
            try:
                return wait_for("Edit1 to take the focus", lambda: has_state(self.edit1, pyatspi.STATE_FOCUSED),
                                timeout=min(5.0, WAIT))
            except Failure:
                return False

        wait_for("Edit1 to take the focus from the click", click_into_edit1)
        xdotool("key", "ctrl+a")
        type_into_focus(text)
        wait_for("Edit1 to read %s" % text, lambda: text_of(self.edit1), lambda seen: seen == text)

    def compute(self, text, expected):
        self.replace_input(text)
        click(self.calcola)
        wait_for("the result for %s" % text,
                 lambda: (has_state(self.edit2, pyatspi.STATE_SHOWING), text_of(self.edit2)),
                 lambda seen: seen == (True, expected))

    def expect_exit(self, how):
        try:
            code = self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not end the program within %.0f s" % (how, WAIT))
        check(code == 0, "%s ends the program with exit code 0" % how, code)

    def end(self):
        stop_spies()
        spy_on("-root", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW")
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def report(self, failure):
        """What the run saw when a check failed."""
        lines = ["FAILED: %s" % failure]
        try:
            if self.window is None or self.app is None:
                raise Failure("the window was never found")
            lines.append("windows: %s" % run("xdotool", "search", "--onlyvisible", "--name", "."))
            lines.append("main window outer geometry: %r, _NET_WM_STATE: %r"
                         % (outer_geometry(self.window), prop(self.window, "_NET_WM_STATE")))
            lines.append("accessibility tree:\n" + describe_tree(self.app))
            lines.append("screen: %s" % screenshot("failure-%d.png" % (len(failures) + 1), SCREEN))
        except Exception as error:
            lines.append("(could not look further: %s)" % error)
        with open(self.log, errors="replace") as log:
            tail = log.read()[-2000:]
        lines.append("program output:\n" + tail)
        return "\n".join(lines)


def step(session, name, action):
    """Runs one check; a failure is recorded with what was seen, and the run
    goes on."""
    try:
        action()
    except Failure as failure:
        text = session.report(failure) if session else "FAILED: %s" % failure
        print(text, file=sys.stderr, flush=True)
        failures.append("%s: %s" % (name, failure))
    except Exception:
        text = traceback.format_exc()
        print("FAILED:", text, file=sys.stderr, flush=True)
        failures.append("%s: %s" % (name, text.strip().splitlines()[-1]))


# ---- the checks ------------------------------------------------------------

def main_window_checks(s, expected_1000, expected_min, expected_max):
    def identity():
        check(xdotool("getwindowname", s.window) == CAPTION, "caption is %r" % CAPTION)
        check('"%s"' % TITLE in prop(s.window, "WM_CLASS"), "window class is the title %r" % TITLE)
        geometry = wait_for("the designed outer geometry", lambda: outer_geometry(s.window),
                            lambda seen: seen == OUTER_GEOMETRY)
        check(geometry == OUTER_GEOMETRY, "outer frame at (288, 94), 682 x 358")

    def task_entry():
        for name in ("_NET_WM_ICON_NAME", "WM_ICON_NAME"):
            value = prop(s.window, name)
            check(value == '"%s"' % TITLE, "the task list names the window %r (%s)" % (TITLE, name), value)

    def accessible_frame():
        frame = top_level(s.app, CAPTION, pyatspi.ROLE_FRAME)
        check(frame is not None, "the window is a frame named %r to a screen reader" % CAPTION,
              describe_tree(s.app, limit=3))

    def compute_1000():
        check(has_state(s.edit1, pyatspi.STATE_FOCUSED), "Edit1 has the focus at start")
        type_into_focus("1000")
        wait_for("Edit1 to read 1000", lambda: text_of(s.edit1), lambda seen: seen == "1000")
        click(s.calcola)
        wait_for("the result for 1000", lambda: text_of(s.edit2), lambda seen: seen == expected_1000)
        check(has_state(s.edit2, pyatspi.STATE_SHOWING), "1000 gives %r in Edit2" % expected_1000)
        check(expected_1000 in ("4.436", "4,436"), "the core's text for 1000 is 4.436 with a separator")
        screenshot("screenshot.png", OUTER_GEOMETRY)

    def typing_hides_result():
        click(s.edit1)
        xdotool("key", "End")
        type_into_focus("a")
        wait_for("Edit2 to hide", lambda: not has_state(s.edit2, pyatspi.STATE_SHOWING))
        check(True, "typing a letter hides Edit2")

    def error_box(input_text, message, shot=None):
        box = wait_for("the error box", lambda: window_with_name(TITLE))
        try:
            read_error_box(box, input_text, message, shot)
        finally:
            if window_with_name(TITLE):  # a check failed: leave no box behind
                xdotool("windowactivate", "--sync", box)
                xdotool("key", "Return")
                wait_for("the box to close", lambda: window_with_name(TITLE), lambda seen: seen is None)

    def read_error_box(box, input_text, message, shot):
        dialog = wait_for("the box on the accessibility bus",
                          lambda: top_level(s.app, TITLE, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT))
        shown = wait_for("the box's whole text",
                         lambda: [node.name for node in pyatspi.findAllDescendants(dialog, lambda node: True)]
                         + [text_of(node) for node in pyatspi.findAllDescendants(
                             dialog, lambda node: "Text" in pyatspi.listInterfaces(node))],
                         lambda seen: message in seen)
        check(message in shown, "the error box, captioned %r, reads the %d-character message" % (TITLE, len(message)))
        check(s.process.poll() is None, "the program runs on while the box is up")
        wait_for("the box to be active", lambda: xdotool("getactivewindow"), lambda seen: seen == box)
        # A dialog's frame, close only, as the box asks for it (Motif hints:
        # flags, functions, decorations, none of them "all"). Openbox keeps
        # its minimise button on every window whatever the hints say, so the
        # request is what can be checked here; maximise it takes away itself.
        hints = [int(value, 16) for value in (prop(box, "_MOTIF_WM_HINTS") or "0, 0, 0").split(",")[:3]]
        flags, functions, decorations = hints
        check(flags & 3 == 3 and not functions & 1 and not decorations & 1
              and functions & 0x20 and not functions & (0x08 | 0x10) and not decorations & (0x20 | 0x40),
              "the box asks for close only, no minimise or maximise", prop(box, "_MOTIF_WM_HINTS"))
        check("_NET_WM_WINDOW_TYPE_DIALOG" in atoms(box, "_NET_WM_WINDOW_TYPE"), "the box is a dialog window",
              prop(box, "_NET_WM_WINDOW_TYPE"))
        allowed = atoms(box, "_NET_WM_ALLOWED_ACTIONS")
        check("_NET_WM_ACTION_CLOSE" in allowed and not {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"} & allowed,
              "the box can be closed, not maximised", sorted(allowed))
        geometry = wait_for("the box's frame", lambda: outer_geometry(box))
        x, y, width, height = geometry
        check(x >= 0 and y >= 0 and x + width <= SCREEN[2] and y + height <= SCREEN[3],
              "the box lies within the screen", geometry)
        if shot:
            screenshot(shot, geometry)
        xdotool("key", "Return")
        wait_for("the box to close", lambda: window_with_name(TITLE), lambda seen: seen is None)
        wait_for("the main window to be active", lambda: xdotool("getactivewindow"), lambda seen: seen == s.window)
        check(text_of(s.edit1) == input_text, "OK returns to the main window, Edit1 unchanged")

    def rejected_input():
        xdotool("key", "ctrl+a")
        type_into_focus("12a")
        wait_for("Edit1 to read 12a", lambda: text_of(s.edit1), lambda seen: seen == "12a")
        click(s.calcola)
        error_box("12a", "'12a' is not a valid integer value.", "error-box.png")

    def long_error_text():
        # Pasted in one piece, as the clipboard would.
        s.edit1.queryEditableText().setTextContents(LONG_INPUT)
        wait_for("Edit1 to hold the long text", lambda: len(text_of(s.edit1)), lambda seen: seen == len(LONG_INPUT))
        click(s.calcola)
        error_box(LONG_INPUT, "'%s' is not a valid integer value." % LONG_INPUT, "long-error-box.png")

    def negative_result_shows_its_sign():
        s.compute("$80000000", expected_min)
        check(expected_min == "-2147483648.000" or expected_min == "-2147483648,000",
              "the core's text for $80000000 has ten digits", expected_min)
        caret = s.edit2.queryText().caretOffset
        check(caret == 0, "Edit2 shows %r from its start, sign first" % expected_min, caret)
        check(text_of(s.edit1) == "$80000000", "Edit1 keeps its text")

    def double_click_title_bar():
        """Openbox's own binding for the title bar: toggle maximised, as its
        maximise button does."""
        x, y, width, _ = outer_geometry(s.window)
        top = int(prop(s.window, "_NET_FRAME_EXTENTS").split(",")[2])
        xdotool("mousemove", "--sync", str(x + width // 2), str(y + top // 2))
        xdotool("click", "--repeat", "2", "--delay", "80", "1")

    maximised = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}

    def window_state():
        return (bool(maximised <= atoms(s.window, "_NET_WM_STATE")), outer_geometry(s.window))

    def maximise_and_restore(how, maximise, restore):
        maximise()
        wait_for("the first request to maximise (%s)" % how, window_state, lambda seen: seen == (True, SCREEN))
        check(True, "maximising by %s fills the screen at the first request" % how)
        restore()
        wait_for("the first request to restore (%s)" % how, window_state, lambda seen: seen == (False, OUTER_GEOMETRY))
        check(True, "restoring by %s brings back the designed geometry" % how)

    def maximise_restore_minimise():
        maximise_and_restore("the title bar", double_click_title_bar, double_click_title_bar)
        maximise_and_restore(
            "a pager's request",
            lambda: request_wm_state(s.window, True, *sorted(maximised)),
            lambda: request_wm_state(s.window, False, *sorted(maximised)))
        xdotool("windowminimize", s.window)
        wait_for("the window to be minimised", lambda: atoms(s.window, "_NET_WM_STATE"),
                 lambda seen: "_NET_WM_STATE_HIDDEN" in seen)
        check(True, "minimise hides the window")
        xdotool("windowactivate", s.window)
        wait_for("the window to come back",
                 lambda: ("_NET_WM_STATE_HIDDEN" in atoms(s.window, "_NET_WM_STATE"), outer_geometry(s.window)),
                 lambda seen: seen == (False, OUTER_GEOMETRY))
        wait_for("the window to be active", lambda: xdotool("getactivewindow"), lambda seen: seen == s.window)
        wait_for("the window to have the input focus", lambda: xdotool("getwindowfocus"), lambda seen: seen == s.window)
        wait_for("the focus back on Calcola", lambda: has_state(s.calcola, pyatspi.STATE_FOCUSED))
        check(True, "restoring brings the window back as designed, the focus where it was")

    def largest_n():
        s.compute("2147483647", expected_max)
        check(True, "2147483647 gives %r, as the core computes" % expected_max)

    def alt_f4():
        xdotool("windowactivate", "--sync", s.window)
        xdotool("key", "alt+F4")
        s.expect_exit("Alt+F4")

    for name, action in [("identity", identity), ("task entry", task_entry), ("accessible frame", accessible_frame),
                         ("compute 1000", compute_1000), ("typing hides the result", typing_hides_result),
                         ("rejected input", rejected_input), ("long error text", long_error_text),
                         ("negative result", negative_result_shows_its_sign),
                         ("maximise, restore, minimise", maximise_restore_minimise),
                         ("largest n", largest_n), ("Alt+F4", alt_f4)]:
        step(s, name, action)


def exit_checks():
    def esci_by(how):
        def action():
            s = Session()  # ends its program itself if it fails
            try:
                if how == "click":
                    click(s.esci)
                else:
                    for _ in range(3):  # Edit1 -> Edit2 -> Calcola -> Esci
                        xdotool("key", "Tab")
                    wait_for("the focus on <-- Esci", lambda: has_state(s.esci, pyatspi.STATE_FOCUSED))
                    xdotool("key", how)
                s.expect_exit('"<-- Esci" by %s' % how)
            finally:
                s.end()
        return action

    def destroyed_from_outside():
        s = Session()
        try:
            xdotool("windowclose", s.window)
            s.expect_exit("destroying the main window from outside")
        finally:
            s.end()

    for how in ("click", "space", "Return"):
        step(None, '"<-- Esci" by %s' % how, esci_by(how))
    step(None, "window destroyed from outside", destroyed_from_outside)


def main():
    expected_1000, expected_min, expected_max = expected_texts(1000, -2147483648, 2147483647)
    session = None
    try:
        session = Session()
        main_window_checks(session, expected_1000, expected_min, expected_max)
    except Failure as failure:
        failures.append("start-up: %s" % failure)
        print(session.report(failure) if session else "FAILED: %s" % failure, file=sys.stderr, flush=True)
    finally:
        if session:
            session.end()
    exit_checks()
    stop_spies()
    finish()


if __name__ == "__main__":
    main()
