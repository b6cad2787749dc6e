#!/usr/bin/python3
"""The start-up race: the program against the same widgets in plain Qt.

    bench/startup_race.py [--build DIR] [--program PATH] [--runs N] [--clicks N] [--a11y] [--verbose]

Starts a private X session (Xvfb, openbox and a D-Bus session bus of its own,
with --a11y also the accessibility bus), then starts the program and its floor
(bench/startup_floor_window, the window's widgets in plain Qt) in turn, N runs
each, the order swapped every pair, after one unmeasured run of each. For every
run it takes, from the moment before the exec:

- visible: the process's top-level window becoming viewable (VisibilityNotify
  once the window manager has reparented and mapped it);
- painted: the window's whole area drawn for the first time (Damage);
- resident: VmRSS of the process one second after it became visible;
- processor time: what the process's threads have run by then (schedstat),
  steadier than the wall-clock figures on a busy machine.

It prints the medians, the ratio of the program's to the floor's and the memory
difference. Then, in one more run of the program, it types n into the input
field, clicks "Calcola" and times the click's release to the first drawing of
the result field that changes what it shows, for n = 30000 and 2147483647,
--clicks times each. The window is watched through the X server only (events of
the root window and of the process's windows, images of the result field), so
nothing but the programs themselves runs on the accessibility bus.

Run it by hand on an otherwise idle machine: the figures vary with the load.
Needs Xvfb, openbox, dbus-daemon and python3-xlib (scripts/install-deps test).
"""
import argparse
import os
import select
import signal
import statistics
import sys
import tempfile
import time

from Xlib import X, XK, display
from Xlib.ext import damage, xtest  # noqa: F401 (registers the extensions)

SCREEN = "1280x1024x24"
TIMEOUT = 30.0  # seconds a program may take to show its window
SETTLED = 0.15  # seconds without drawing that count as idle
MAX_N = 2147483647
# Where the controls are in the window's client area at 96 dpi
# (ui/window/form1_layout.cpp): x, y, width, height.
EDIT1 = (80, 136, 105, 32)
EDIT2 = (384, 136, 105, 32)
BUTTON1 = (192, 136, 73, 33)


def now():
    return time.monotonic_ns() / 1e6  # milliseconds


class RaceError(Exception):
    pass


class Session:
    """A private Xvfb with openbox and a session bus, and a watcher of it."""

    def __init__(self, a11y):
        self.children = []
        self.directory = tempfile.mkdtemp(prefix="trelisca-race-")
        runtime = os.path.join(self.directory, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("WAYLAND_", "QT_", "DBUS_", "AT_SPI"))}
        self.env.update(XDG_RUNTIME_DIR=runtime, XDG_SESSION_TYPE="x11", QT_QPA_PLATFORM="xcb")
        self.env.pop("DISPLAY", None)

        reader, writer = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(writer), "-screen", "0", SCREEN, "-nolisten", "tcp"], "xvfb.log",
                   pass_fd=writer)
        os.close(writer)
        number = self.read_line(reader, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

        reader, writer = os.pipe()
        self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % writer], "dbus.log",
                   pass_fd=writer)
        os.close(writer)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.read_line(reader, "the session bus did not start")
        if a11y:
            self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi.log")

        self.d = display.Display(self.env["DISPLAY"])
        self.d.damage_query_version()
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        wm_check = self.d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        self.spawn(["openbox", "--sm-disable"], "openbox.log")
        deadline = time.monotonic() + TIMEOUT
        while self.root.get_full_property(wm_check, X.AnyPropertyType) is None:
            if not self.wait_events(deadline):
                raise RaceError("openbox did not start")
            self.drain()

    def spawn(self, argv, log, pass_fd=None, env=None):
        output = os.open(os.path.join(self.directory, log), os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
        actions = [(os.POSIX_SPAWN_DUP2, output, 1), (os.POSIX_SPAWN_DUP2, output, 2)]
        if pass_fd is not None:
            os.set_inheritable(pass_fd, True)
        pid = os.posix_spawnp(argv[0], argv, env or self.env, file_actions=actions)
        os.close(output)
        self.children.append(pid)
        return pid

    @staticmethod
    def read_line(descriptor, failure):
        text = b""
        while not text.endswith(b"\n"):
            ready, _, _ = select.select([descriptor], [], [], TIMEOUT)
            chunk = os.read(descriptor, 256) if ready else b""
            if not chunk:
                raise RaceError(failure)
            text += chunk
        os.close(descriptor)
        return text.decode().strip()

    def wait_events(self, deadline):
        """Waits until the X connection has events or the deadline passes."""
        if self.d.pending_events():
            return True
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        ready, _, _ = select.select([self.d.fileno()], [], [], left)
        return bool(ready) or self.d.pending_events() > 0

    def drain(self):
        """The events received so far, each with the time it was taken."""
        events = []
        while self.d.pending_events():
            events.append((self.d.next_event(), now()))
        return events

    def close(self):
        self.d.close()
        for pid in reversed(self.children):
            try:
                os.kill(pid, signal.SIGTERM)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass


def intersects(area, rect):
    x, y, w, h = rect
    return area.x < x + w and x < area.x + area.width and area.y < y + h and y < area.y + area.height


class Run:
    """One program started in the session, watched until its window is drawn."""

    def __init__(self, session, program):
        self.s = session
        self.windows = {}  # window id -> damage id of every new top-level
        self.window = None  # the process's top-level window
        self.visible = self.painted = None
        start = now()
        self.pid = session.spawn([program], "programs.log")
        self.watch(lambda: self.painted is not None, TIMEOUT, "no window of %s was drawn" % program)
        self.visible_at = self.visible
        self.visible -= start
        self.painted -= start

    def own(self, window):
        reply = window.get_full_property(self.s.pid_atom, X.AnyPropertyType)
        return reply is not None and len(reply.value) == 1 and reply.value[0] == self.pid

    def handle(self, event, taken):
        if event.type == X.CreateNotify and not event.override:
            window = event.window
            window.change_attributes(event_mask=X.StructureNotifyMask | X.VisibilityChangeMask)
            self.windows[window.id] = window.damage_create(damage.DamageReportRawRectangles)
        elif event.type == X.VisibilityNotify and self.window is None and event.window.id in self.windows:
            if event.state != X.VisibilityFullyObscured and self.own(event.window):
                self.window = event.window
                self.visible = taken
                geometry = self.window.get_geometry()
                self.size = (geometry.width, geometry.height)
                self.drawn = None
        elif event.type == X.ConfigureNotify and self.window is not None and event.window.id == self.window.id:
            # The window may still resize itself once the window manager's
            # frame is known: the whole area is its size by then.
            self.size = (event.width, event.height)
        elif event.type == self.s.d.extension_event.DamageNotify and self.window is not None:
            if event.drawable.id != self.window.id:
                return
            area = event.area
            box = (area.x, area.y, area.x + area.width, area.y + area.height)
            if self.drawn is not None:
                box = (min(box[0], self.drawn[0]), min(box[1], self.drawn[1]), max(box[2], self.drawn[2]),
                       max(box[3], self.drawn[3]))
            self.drawn = box
            if self.painted is None and box[:2] <= (0, 0) and box[2:] >= self.size:
                self.painted = taken
            self.on_damage(event, taken)

    def on_damage(self, event, taken):
        pass

    def watch(self, done, seconds, failure):
        deadline = time.monotonic() + seconds
        while not done():
            if not self.s.wait_events(deadline):
                raise RaceError(failure)
            for event, taken in self.s.drain():
                self.handle(event, taken)

    def settle(self):
        """Returns once the window has drawn nothing for SETTLED seconds."""
        while True:
            deadline = time.monotonic() + SETTLED
            if not self.s.wait_events(deadline):
                return
            for event, taken in self.s.drain():
                self.handle(event, taken)

    def resident_mib(self):
        with open("/proc/%d/status" % self.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        raise RaceError("no VmRSS for process %d" % self.pid)

    def cpu_ms(self):
        """Processor time of the process's live threads so far."""
        total = 0
        for task in os.listdir("/proc/%d/task" % self.pid):
            with open("/proc/%d/task/%s/schedstat" % (self.pid, task)) as schedstat:
                total += int(schedstat.read().split()[0])
        return total / 1e6

    def stop(self):
        os.kill(self.pid, signal.SIGTERM)
        os.waitpid(self.pid, 0)
        self.s.children.remove(self.pid)
        self.s.drain()


class ClickRun(Run):
    """A run of the program that clicks "Calcola" and times the result."""

    released = result = hidden = None

    def on_damage(self, event, taken):
        if self.released is not None and self.result is None and intersects(event.area, EDIT2):
            if self.field_image() != self.hidden:
                self.result = taken - self.released

    def field_image(self):
        x, y, w, h = EDIT2
        return self.window.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def point(self, rect):
        x, y, w, h = rect
        origin = self.window.translate_coords(self.s.root, 0, 0)
        return -origin.x + x + w // 2, -origin.y + y + h // 2

    def click(self, rect, release=True):
        d = self.s.d
        x, y = self.point(rect)
        xtest.fake_input(d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(d, X.ButtonPress, 1)
        if release:
            xtest.fake_input(d, X.ButtonRelease, 1)
        d.flush()

    def keys(self, names, modifier=None):
        d = self.s.d
        code = lambda name: d.keysym_to_keycode(XK.string_to_keysym(name))
        if modifier:
            xtest.fake_input(d, X.KeyPress, code(modifier))
        for name in names:
            xtest.fake_input(d, X.KeyPress, code(name))
            xtest.fake_input(d, X.KeyRelease, code(name))
        if modifier:
            xtest.fake_input(d, X.KeyRelease, code(modifier))
        d.flush()

    def time_click(self, n):
        self.released = self.result = None
        self.click(EDIT1)
        self.settle()
        self.keys(["a"], modifier="Control_L")
        self.keys(list(str(n)))
        self.settle()
        self.hidden = self.field_image()
        self.click(BUTTON1, release=False)
        self.settle()
        self.released = now()
        xtest.fake_input(self.s.d, X.ButtonRelease, 1)
        self.s.d.flush()
        self.watch(lambda: self.result is not None, TIMEOUT, "no result was drawn for n = %d" % n)
        self.settle()
        return self.result


def race(session, contenders, runs, verbose):
    """Runs each contender once to warm the caches, then `runs` rounds of all
    of them, the order turned by one place every round."""
    figures = {path: [] for path in contenders}
    for round_number in range(runs + 1):
        turn = round_number % len(contenders)
        for path in contenders[turn:] + contenders[:turn]:
            run = Run(session, path)
            time.sleep(max(0.0, (run.visible_at + 1000 - now()) / 1000))
            rss, cpu = run.resident_mib(), run.cpu_ms()
            run.stop()
            time.sleep(0.2)
            figures[path].append((run.visible, run.painted, rss, cpu))
            if verbose:
                print("  %-40s visible %6.1f ms  painted %6.1f ms  resident %5.1f MiB  processor %6.1f ms"
                      % (path[-40:], run.visible, run.painted, rss, cpu), flush=True)
    # The first run of each only warmed the caches.
    return {path: list(zip(*values[1:])) for path, values in figures.items()}


def quartiles(values):
    first, _, third = statistics.quantiles(values, n=4)
    return "%.1f to %.1f" % (first, third)


def click_times(session, program, clicks, verbose):
    run = ClickRun(session, program)
    run.settle()
    times = {30000: [], MAX_N: []}
    for _ in range(clicks + 1):
        for n in times:
            times[n].append(run.time_click(n))
            if verbose:
                print("  Calcola n = %d: %.2f ms" % (n, times[n][-1]), flush=True)
    run.stop()
    return {n: values[1:] for n, values in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.realpath(__file__))
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "release"),
                        help="the build directory (default: build/release)")
    parser.add_argument("--program", action="append",
                        help="a program to race, given once or more (default: BUILD/ui/trelisca); "
                        "the first is the one whose clicks are timed and whose goal is judged")
    parser.add_argument("--runs", type=int, default=12, help="measured runs of each program (default 12)")
    parser.add_argument("--clicks", type=int, default=12, help="measured clicks for each n (default 12)")
    parser.add_argument("--a11y", action="store_true", help="also run the accessibility bus")
    parser.add_argument("--verbose", action="store_true", help="print every run")
    args = parser.parse_args()
    programs = [os.path.realpath(path) for path in args.program or [os.path.join(args.build, "ui", "trelisca")]]
    floor = os.path.realpath(os.path.join(args.build, "bench", "startup_floor_window"))
    for path in programs + [floor]:
        if not os.access(path, os.X_OK):
            sys.exit("%s is not built (cmake --build %s)" % (path, args.build))
    names = {floor: "plain Qt, the same widgets"}
    for path in programs:
        names[path] = "trelisca" if len(programs) == 1 else "trelisca (%s)" % path

    session = Session(args.a11y)
    try:
        print("start-up race: %d runs each, alternating; Xvfb %s, openbox, a session bus%s; load %.1f"
              % (args.runs, SCREEN, " and the accessibility bus" if args.a11y else "", os.getloadavg()[0]),
              flush=True)
        columns = race(session, [floor] + programs, args.runs, args.verbose)
        clicks = click_times(session, programs[0], args.clicks, args.verbose)
    except RaceError as error:
        sys.exit("startup_race: %s (logs in %s)" % (error, session.directory))
    finally:
        session.close()

    medians = {path: [statistics.median(column) for column in values] for path, values in columns.items()}
    f = medians[floor]
    print()
    print("| program | visible, median | painted, median | resident, median | processor time, median |")
    print("|---|---|---|---|---|")
    for path in [floor] + programs:
        print("| %s | %.1f ms | %.1f ms | %.1f MiB | %.1f ms |" % ((names[path],) + tuple(medians[path])))
    for path in programs:
        p = medians[path]
        print("| %s / plain Qt | %.2f× | %.2f× | %+.1f MiB | %.2f× |"
              % (names[path], p[0] / f[0], p[1] / f[1], p[2] - f[2], p[3] / f[3]))
    print()
    for path in [floor] + programs:
        print("%s, middle half of the runs: visible %s ms, painted %s ms"
              % (names[path], quartiles(columns[path][0]), quartiles(columns[path][1])))
    print()
    for n, values in clicks.items():
        print("\"Calcola\" released to the result drawn, n = %d: median %.2f ms (%.2f to %.2f ms, %d clicks)"
              % (n, statistics.median(values), min(values), max(values), len(values)))
    p = medians[programs[0]]
    met = p[0] <= 1.10 * f[0] and p[1] <= 1.10 * f[1] and p[2] - f[2] <= 2.0
    print()
    print("goal for %s (<= 1.10× and <= +2 MiB): %s" % (names[programs[0]], "met" if met else "not met"))


if __name__ == "__main__":
    main()
