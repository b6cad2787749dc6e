"""Drives the running program as a user would, through key presses and mouse
clicks (xdotool), and reads what it shows through the accessibility bus.

    drive_window.py PROGRAM EXPECTED_TEXT_TOOL ARTIFACT_DIR [SCREENSHOT_COPY]
"""
import os
import shutil
import subprocess
import sys
import time

import pyatspi

PROGRAM, EXPECTED_TOOL, ARTIFACTS = sys.argv[1:4]
SCREENSHOT_COPY = sys.argv[4] if len(sys.argv) > 4 else ""
TITLE = "trelisca"
CAPTION = "Trelisca"
OUTER_GEOMETRY = (288, 94, 682, 358)


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok:", what, flush=True)


def wait_for(what, probe, timeout=10.0):
    """Polls probe until it gives something true; returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # the accessibility tree may be in flux
            last_error = error
        time.sleep(0.05)
    raise Failure("timed out waiting for %s%s" % (what, " (%s)" % last_error if last_error else ""))


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=10).stdout.strip()


def xdotool(*arguments):
    return run("xdotool", *arguments)


def window_with_name(name):
    """A visible window captioned exactly name (xdotool's search ignores case)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                           capture_output=True, text=True, timeout=10).stdout.split()
    exact = [window for window in found if xdotool("getwindowname", window) == name]
    return exact[0] if exact else None


def outer_geometry(window):
    """The frame's position and size: the client's plus the manager's extents."""
    info = run("xwininfo", "-id", window)
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    width, height = int(values["Width"]), int(values["Height"])
    extents = run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return (x - left, y - top, width + left + right, height + top + bottom)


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


def has_state(node, state):
    return node.getState().contains(state)


def text_of(node):
    return node.queryText().getText(0, -1)


def click(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2))
    xdotool("click", "1")


def type_into_focus(text):
    xdotool("type", "--delay", "30", text)


def expected_texts(*numbers):
    return run(EXPECTED_TOOL, *(str(n) for n in numbers)).splitlines()


def main():
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    environment.pop("QT_QPA_PLATFORM", None)
    process = subprocess.Popen([PROGRAM], env=environment, cwd=ARTIFACTS,
                               stdout=open(os.path.join(ARTIFACTS, "program.log"), "w"), stderr=subprocess.STDOUT)
    try:
        drive(process)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def drive(process):
    expected_1000, expected_max = expected_texts(1000, 2147483647)

    window = wait_for("the main window", lambda: window_with_name(CAPTION))
    check(xdotool("getwindowname", window) == CAPTION, "caption is %r" % CAPTION)
    check('"%s"' % TITLE in run("xprop", "-id", window, "WM_CLASS"), "window class is the title %r" % TITLE)
    geometry = wait_for("the designed outer geometry",
                        lambda: outer_geometry(window) == OUTER_GEOMETRY and OUTER_GEOMETRY, timeout=5)
    check(geometry == OUTER_GEOMETRY, "outer frame at (288, 94), 682 x 358")

    app = wait_for("the program on the accessibility bus", application)
    edit1 = wait_for("Edit1", lambda: find(app, "n", pyatspi.ROLE_TEXT))
    edit2 = wait_for("Edit2", lambda: find(app, "Nodi attesi", pyatspi.ROLE_TEXT))
    calcola = wait_for("Calcola", lambda: find(app, "Calcola", pyatspi.ROLE_PUSH_BUTTON))
    wait_for("Edit1 to have the focus", lambda: has_state(edit1, pyatspi.STATE_FOCUSED))
    check(True, "Edit1 has the focus at start")

    type_into_focus("1000")
    wait_for("Edit1 to read 1000", lambda: text_of(edit1) == "1000")
    click(calcola)
    wait_for("the result for 1000", lambda: text_of(edit2) == expected_1000)
    check(has_state(edit2, pyatspi.STATE_SHOWING), "1000 gives %r in Edit2" % expected_1000)
    check(expected_1000 in ("4.436", "4,436"), "the core's text for 1000 is 4.436 with a separator")

    screenshot = os.path.join(ARTIFACTS, "screenshot.png")
    x, y, width, height = OUTER_GEOMETRY  # the window with its frame
    run("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage", screenshot)
    if SCREENSHOT_COPY and not os.path.exists(SCREENSHOT_COPY):
        shutil.copyfile(screenshot, SCREENSHOT_COPY)

    click(edit1)
    xdotool("key", "End")
    type_into_focus("a")
    wait_for("Edit2 to hide", lambda: not has_state(edit2, pyatspi.STATE_SHOWING))
    check(True, "typing a letter hides Edit2")

    xdotool("key", "ctrl+a")
    type_into_focus("12a")
    wait_for("Edit1 to read 12a", lambda: text_of(edit1) == "12a")
    click(calcola)
    box = wait_for("the error box", lambda: window_with_name(TITLE))
    message = "'12a' is not a valid integer value."
    wait_for("the box's text", lambda: find(app, message))
    check(True, "the error box, captioned %r, reads %r" % (TITLE, message))
    check(process.poll() is None, "the program runs on while the box is up")
    wait_for("the box to be active", lambda: xdotool("getactivewindow") == box)
    xdotool("key", "Return")
    wait_for("the box to close", lambda: window_with_name(TITLE) is None)
    wait_for("the main window to be active", lambda: xdotool("getactivewindow") == window)
    check(text_of(edit1) == "12a", "OK returns to the main window, Edit1 unchanged")

    click(edit1)
    xdotool("key", "ctrl+a")
    type_into_focus("2147483647")
    wait_for("Edit1 to read 2147483647", lambda: text_of(edit1) == "2147483647")
    click(calcola)
    wait_for("the result for 2147483647",
             lambda: has_state(edit2, pyatspi.STATE_SHOWING) and text_of(edit2) == expected_max, timeout=20)
    check(True, "2147483647 gives %r, as the core computes" % expected_max)

    xdotool("windowactivate", "--sync", window)
    xdotool("key", "alt+F4")
    try:
        code = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        raise Failure("Alt+F4 did not end the program")
    check(code == 0, "Alt+F4 ends the program with exit code 0 (got %d)" % code)


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED:", failure, file=sys.stderr, flush=True)
        sys.exit(1)
