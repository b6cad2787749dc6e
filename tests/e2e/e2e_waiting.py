"""Checks and waits shared by the end-to-end drivers (drive_window.py,
drive_wayland.py).

A wait looks at what it waits for, and between looks sleeps until the next
event of interest (wake) or a short tick, whichever comes first; it gives up
after TRELISCA_E2E_WAIT seconds (60 by default), so a busy machine slows a
run down without failing it. A failed check raises Failure; the drivers
record it in `failures` and go on, and `finish` lists them all at the end.
"""
import os
import sys
import time

import pyatspi
from gi.repository import GLib

WAIT = float(os.environ.get("TRELISCA_E2E_WAIT", "60"))


class Failure(Exception):
    pass


failures = []


def check(condition, what, seen=None):
    if not condition:
        raise Failure(what + ("" if seen is None else "; saw %r" % (seen,)))
    print("ok:", what, flush=True)


def finish():
    """Lists every recorded failure and exits 1, or says all passed."""
    if failures:
        print("\n%d check(s) failed:" % len(failures), file=sys.stderr)
        for failure in failures:
            print("  -", failure, file=sys.stderr)
        sys.exit(1)
    print("all checks passed", flush=True)


# ---- waiting on events -----------------------------------------------------

CONTEXT = GLib.MainContext.default()
wakeups = [0]


def wake(*_):
    wakeups[0] += 1
    return True  # keeps a GLib watch installed


def wake_on_accessibility_events(*events):
    """Wakes waits on each of the program's accessibility events named."""
    pyatspi.Registry.registerEventListener(wake, *events)


def pump(seconds):
    """Returns after the next event of interest, or after `seconds`."""
    timed_out = [False]

    def on_timeout():
        timed_out[0] = True
        return False

    source = GLib.timeout_add(int(seconds * 1000), on_timeout)
    before = wakeups[0]
    while not timed_out[0] and wakeups[0] == before:
        CONTEXT.iteration(True)
    if not timed_out[0]:
        GLib.source_remove(source)


def wait_for(what, observe, accept=bool, timeout=None, tick=0.5):
    """Observes until accept(observed) holds; returns the observed value.
    Looks again after each event of interest, or at the latest every `tick`
    seconds for what sends no events."""
    limit = WAIT if timeout is None else timeout
    deadline = time.monotonic() + limit
    seen, error = None, None
    while True:
        try:
            seen, error = observe(), None
            if accept(seen):
                return seen
        except Exception as caught:  # the accessibility tree may be in flux
            error = caught
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise Failure("waited %.0f s for %s; last saw %r%s"
                          % (limit, what, seen, " (%s: %s)" % (type(error).__name__, error) if error else ""))
        pump(min(tick, remaining))
