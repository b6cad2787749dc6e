"""Drives the program natively on a Wayland compositor, as a user of a
Wayland desktop meets it: key presses and pointer moves through the
compositor's virtual keyboard and pointer, the window's contents read through
the accessibility bus, the compositor's view of the windows through swaymsg,
and the program's side of the protocol through its WAYLAND_DEBUG log.

    drive_wayland.py PROGRAM ARTIFACT_DIR

Runs inside tests/e2e/wayland_session.sh --accessibility. Every wait ends as
soon as what it waits for is seen, and gives up after TRELISCA_E2E_WAIT
seconds (60 by default). A failed check does not stop the run; at the end
every failure is listed with what was seen.
"""
import json
import os
import re
import signal
import subprocess
import sys

import pyatspi
from gi.repository import GLib

import e2e_waiting
from e2e_waiting import WAIT, Failure, check, failures, finish, wake_on_accessibility_events
from wayland_input import WaylandInput

PROGRAM, ARTIFACTS = sys.argv[1:3]
TITLE = "trelisca"  # the application title: the box's caption
CAPTION = "Trelisca"  # the main window's caption
APP_ID = "org.trelisca.Trelisca"
SCREEN = (1280, 1024)  # the output of wayland_session.sh
CURSOR_FIX = "the pixmap cursors (ui/window/cursors.cpp, made from ARGB images)"


def step(name, action):
    try:
        action()
    except Failure as failure:
        failures.append("%s: %s" % (name, failure))
        print("FAILED: %s: %s" % (name, failure), file=sys.stderr, flush=True)
    except Exception as error:  # the program gone under the accessibility bus, say
        failures.append("%s: %s: %s" % (name, type(error).__name__, error))
        print("FAILED: %s: %s: %s" % (name, type(error).__name__, error), file=sys.stderr, flush=True)


# ---- waiting -----------------------------------------------------------------

wake_on_accessibility_events(
    "object:text-changed", "object:state-changed", "object:children-changed", "window", "focus")


def wait_for(what, observe, accept=bool):
    """Observes until accept(observed) holds; returns the observed value. The
    log and the compositor send no events, so a short tick looks again."""
    return e2e_waiting.wait_for(what, observe, accept, tick=0.1)


# ---- the compositor's side -----------------------------------------------------

def views():
    """Every window the compositor shows: (con_id, app_id, pid, shell, name,
    content rectangle on the output)."""
    tree = json.loads(subprocess.run(["swaymsg", "-r", "-t", "get_tree"], check=True, capture_output=True,
                                     text=True, timeout=WAIT).stdout)
    found = []

    def visit(node):
        if node.get("pid"):
            rect, inner = node["rect"], node["window_rect"]
            found.append((node["id"], node.get("app_id"), node["pid"], node.get("shell"), node.get("name"),
                          (rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"])))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            visit(child)

    visit(tree)
    return found


def screenshot(name):
    path = os.path.join(ARTIFACTS, name)
    subprocess.run(["grim", path], check=True, timeout=WAIT)
    return path


# ---- the accessibility side ----------------------------------------------------

def find(root, name, role=None):
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.name == name and (role is None or node.getRole() == role))


def has_state(node, state):
    return node.getState().contains(state)


def text_of(node):
    return node.queryText().getText(0, -1)


def showing_window(app, name):
    for index in reversed(range(app.childCount)):
        child = app.getChildAtIndex(index)
        if child is not None and child.name == name and has_state(child, pyatspi.STATE_SHOWING):
            return child
    return None


# ---- the program's side of the protocol ---------------------------------------

class ProtocolLog:
    """The program's standard error: its WAYLAND_DEBUG lines, each starting
    with a time stamp in brackets, and its own messages."""

    STAMP = re.compile(r"^\[\s*\d+\.\d+\]")

    def __init__(self, path):
        self.path = path

    def lines(self):
        with open(self.path, errors="replace") as log:
            return log.read().splitlines()

    def protocol(self, since=0):
        return [line for line in self.lines()[since:] if self.STAMP.match(line)]

    def messages(self):
        return [line for line in self.lines() if line and not self.STAMP.match(line)]

    def mark(self):
        return len(self.lines())

    def toplevel_titled(self, title):
        found = None
        for line in self.protocol():
            match = re.search(r"-> xdg_toplevel@(\d+)\.set_title\(\"(.*)\"\)", line)
            if match and match.group(2) == title:
                found = match.group(1)
        return found

    def cursor_images(self, since):
        """(surface, buffer) for each image the program gave its cursor
        surfaces after `since`: buffer "nil" is an empty image."""
        cursor_surfaces, images = set(), []
        for line in self.protocol(since):
            match = re.search(r"-> wl_pointer@\d+\.set_cursor\(\d+, wl_surface@(\d+),", line)
            if match:
                cursor_surfaces.add(match.group(1))
            match = re.search(r"-> wl_surface@(\d+)\.attach\((nil|wl_buffer@\d+)", line)
            if match and match.group(1) in cursor_surfaces:
                images.append(match.groups())
        return images


# ---- one run of the program ------------------------------------------------------

class Run:
    count = 0

    def __init__(self, debug=True):
        Run.count += 1
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        for name in ("QT_QPA_PLATFORM", "DISPLAY"):
            environment.pop(name, None)
        if debug:
            environment["WAYLAND_DEBUG"] = "1"
        self.log = ProtocolLog(os.path.join(ARTIFACTS, "program-%d.log" % Run.count))
        self.process = subprocess.Popen([PROGRAM], env=environment, cwd=ARTIFACTS, stdout=subprocess.DEVNULL,
                                        stderr=open(self.log.path, "w"))
        self.view = wait_for("the main window on the compositor",
                             lambda: [view for view in views() if view[2] == self.process.pid and view[4] == CAPTION],
                             bool)[0]

    def accessible(self):
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.name == TITLE and app.get_process_id() == self.process.pid:
                    return app
            return None

        self.app = wait_for("the program on the accessibility bus", application)
        self.window = wait_for("the main window on the accessibility bus", lambda: showing_window(self.app, CAPTION))
        self.edit1 = find(self.window, "n", pyatspi.ROLE_TEXT)
        self.edit2 = find(self.window, "Nodi attesi", pyatspi.ROLE_TEXT)
        self.calcola = find(self.window, "Calcola", pyatspi.ROLE_PUSH_BUTTON)
        self.esci = find(self.window, "<-- Esci", pyatspi.ROLE_PUSH_BUTTON)
        self.label = find(self.window, "Nodi attesi=", pyatspi.ROLE_LABEL)

    def point_at(self, node):
        """The output position of the middle of `node`: its place in the
        window (the window's own coordinates, all a Wayland client knows)
        within the window's place on the output."""
        extents = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        # Asked anew: the compositor may move the window after its first
        # frame (decorations, tiling).
        x, y = [view for view in views() if view[0] == self.view[0]][0][5][:2]
        return x + extents.x + extents.width // 2, y + extents.y + extents.height // 2

    def wait_exit(self, what):
        try:
            return self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after %s" % what)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def first_run(keyboard):
    run = Run()
    try:
        def native_start():
            check(run.view[3] == "xdg_shell", "the window is a native Wayland window (xdg_shell)", run.view[3])
            check(any("wl_display@1.get_registry" in line for line in run.log.protocol()),
                  "the program speaks Wayland itself")
            check(run.log.messages() == [], "the program starts without a message", run.log.messages())

        def app_id():
            check(run.view[1] == APP_ID, "the app_id is the desktop entry's id %s" % APP_ID, run.view[1])

        def compute():
            run.accessible()
            wait_for("the focus in Edit1", lambda: has_state(run.edit1, pyatspi.STATE_FOCUSED))
            keyboard.type_text("30000")
            wait_for("30000 in Edit1", lambda: text_of(run.edit1), lambda seen: seen == "30000")
            keyboard.key("Tab")
            wait_for("the focus on Calcola", lambda: has_state(run.calcola, pyatspi.STATE_FOCUSED))
            keyboard.key("Return")
            shown = wait_for("the result of 30000", lambda: (has_state(run.edit2, pyatspi.STATE_SHOWING),
                                                            text_of(run.edit2)),
                             lambda seen: seen[0] and seen[1] in ("6.136", "6,136"))
            check(True, "typing 30000, Tab and Return gives %s" % shown[1])
            screenshot("wayland-result.png")

        def cursors():
            keyboard.move_to(SCREEN[0] - 20, SCREEN[1] - 20, *SCREEN)  # the window's empty part
            empty = []
            for node, name in ((run.esci, '"<-- Esci"'), (run.label, '"Nodi attesi="')):
                since = run.log.mark()
                keyboard.move_to(*run.point_at(node), *SCREEN)
                images = wait_for("a cursor image over %s" % name, lambda: run.log.cursor_images(since))
                if any(image == "nil" for _, image in images):
                    empty.append("%s: %s" % (name, images))
                else:
                    check(True, "the cursor over %s gets a buffer (wl_surface.attach)" % name)
            if empty:
                raise Failure("an empty cursor image (attach nil) over %s: the toolkit shows no bitmap cursor on "
                              "Wayland; %s show" % ("; ".join(empty), CURSOR_FIX))

        def error_box():
            keyboard.move_to(*run.point_at(run.edit1), *SCREEN)
            keyboard.click()
            wait_for("the focus in Edit1", lambda: has_state(run.edit1, pyatspi.STATE_FOCUSED))
            for _ in range(8):
                keyboard.key("BackSpace")
            keyboard.type_text("12a")
            wait_for("12a in Edit1", lambda: text_of(run.edit1), lambda seen: seen == "12a")
            since = run.log.mark()
            keyboard.move_to(*run.point_at(run.calcola), *SCREEN)
            keyboard.click()
            box = wait_for("the error box", lambda: showing_window(run.app, TITLE))
            check("'12a' is not a valid integer value." in describe(box),
                  "the box reads '12a' is not a valid integer value.", describe(box))
            screenshot("wayland-error-box.png")
            return since

        def box_parented(since):
            main = run.log.toplevel_titled(CAPTION)
            parented = [line for line in run.log.protocol(since) if ".set_parent(" in line]
            check(any(line.endswith("set_parent(xdg_toplevel@%s)" % main) for line in parented),
                  "the box is parented to the main window (xdg_toplevel.set_parent(xdg_toplevel@%s))" % main,
                  parented)

        def close_refused():
            since = run.log.mark()
            subprocess.run(["swaymsg", "[con_id=%d]" % run.view[0], "kill"], check=True, capture_output=True,
                           timeout=WAIT)
            main = run.log.toplevel_titled(CAPTION)
            wait_for("the compositor's close reaching the main window",
                     lambda: [line for line in run.log.protocol(since) if "xdg_toplevel@%s.close()" % main in line])
            keyboard.key("Return")  # OK

            def ended_or(what, observe):
                """Waits for `observe` to hold or the program to end; its exit code."""
                wait_for(what, lambda: run.process.poll() is not None or observe())
                return run.process.poll()

            # Events are handled in order: once a key typed after the box
            # reaches Edit1, the close before it has been handled too.
            try:
                code = ended_or("the box closed by its OK button", lambda: showing_window(run.app, TITLE) is None)
                if code is None:
                    keyboard.move_to(*run.point_at(run.edit1), *SCREEN)
                    keyboard.click()
                    code = ended_or("the focus in Edit1", lambda: has_state(run.edit1, pyatspi.STATE_FOCUSED))
                if code is None:
                    keyboard.type_text("3")
                    code = ended_or("a key typed after the box", lambda: text_of(run.edit1) == "12a3")
            except GLib.Error:  # its controls have left the accessibility bus
                code = run.wait_exit("its controls left the accessibility bus")
            check(code is None, "a close of the main window while the box shows is refused; OK closes the box, "
                  "and the window takes input again", "exit code %s" % code)

        def close_quits():
            check(run.process.poll() is None, "the program runs until its close", run.process.poll())
            subprocess.run(["swaymsg", "[con_id=%d]" % run.view[0], "kill"], check=True, capture_output=True,
                           timeout=WAIT)
            check(run.wait_exit("the compositor's close") == 0, "the compositor's close ends the program with exit 0",
                  run.process.returncode)

        step("native start", native_start)
        step("app_id", app_id)
        step("30000", compute)
        step("cursors", cursors)
        shown = []
        step("error box", lambda: shown.append(error_box()))
        if shown:
            step("box parented", lambda: box_parented(shown[0]))
            step("close while the box shows", close_refused)
        step("close", close_quits)
    finally:
        run.end()


def describe(node, limit=40):
    texts = []

    def visit(current):
        if current is None or len(texts) >= limit:
            return
        texts.append(current.name or "")
        if "Text" in pyatspi.listInterfaces(current):
            texts.append(text_of(current))
        for index in range(current.childCount):
            visit(current.getChildAtIndex(index))

    visit(node)
    return "\n".join(texts)


def compositor_death():
    """Last, since it ends the session: the compositor ending under the
    running program (a log-off) ends it with exit code 1 and one line."""
    run = Run(debug=False)
    try:
        os.kill(int(os.environ["TRELISCA_COMPOSITOR_PID"]), signal.SIGTERM)
        code = run.wait_exit("the compositor's death")
        messages = run.log.messages()
        check(code == 1, "the compositor's death ends the program with exit code 1", code)
        check(len(messages) == 1 and messages[0].startswith("trelisca: "),
              "the program says so in one line on standard error", messages)
    finally:
        run.end()


def main():
    keyboard = WaylandInput()
    step("first run", lambda: first_run(keyboard))
    keyboard.close()
    step("compositor's death", compositor_death)
    finish()


if __name__ == "__main__":
    main()
