#!/usr/bin/env python3
"""Fails one allocation at a time in the program's start-up and in a press of
"Calcola", each in its own run of allocation_failure_child with
fail_allocation preloaded, and sorts the outcomes by who asked for the memory.

A failure the program's own code asked for must end well: at start-up exit 1
with the "Application Error" box or one line on standard error (or the start-up
going on unharmed); in "Calcola" the "Out of memory." box with the program
still computing (or the right result). Failures the toolkit or a system
library asked for are counted and listed, not judged: the program cannot
reach into those frames. Exits 1 when a failure of the program's own ends
badly.

Usage: sweep_allocation_failures.py CHILD LIBRARY
Environment: QT_QPA_PLATFORM (default offscreen; xcb with DISPLAY set runs
on that X server), TRELISCA_JOBS (parallel runs, default: the number of cores),
TRELISCA_ALLOCATION_SEED (default 1), TRELISCA_ALLOCATION_SAMPLES (start-up
values of N beyond the first 400, all of which run; default 2400),
TRELISCA_ALLOCATION_LIST=1 (list every run that ended badly, the toolkit's
too, not only the program's).
"""

import collections
import concurrent.futures
import os
import random
import signal
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 30
EVERY_EARLY_STEP = 400
CALCOLA_RESULT = "6.136"
STILL_WORKS = "works|1.533"


def run(child, library, arguments, fail_number, directory):
    report = os.path.join(directory, f"report-{'-'.join(arguments)}-{fail_number}")
    environment = dict(os.environ)
    environment.update({
        "LD_PRELOAD": library,
        "TRELISCA_FAIL_ALLOCATION_REPORT": report,
        "XDG_RUNTIME_DIR": directory,
    })
    environment.setdefault("QT_QPA_PLATFORM", "offscreen")
    if arguments[0] == "start-up":
        environment["TRELISCA_FAIL_ALLOCATION"] = str(fail_number)
    try:
        done = subprocess.run([child, *arguments], env=environment, capture_output=True, text=True,
                              errors="replace", timeout=TIMEOUT_SECONDS, check=False)
        code, out, err = done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired as expired:
        code = None
        out = expired.stdout.decode(errors="replace") if expired.stdout else ""
        err = expired.stderr.decode(errors="replace") if expired.stderr else ""
    failure, crash, catches = None, None, []
    if os.path.exists(report):
        with open(report, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                words = line.split()
                if words and words[0] == "failed" and not failure:
                    failure = words
                elif words and words[0] == "signal" and not crash:
                    crash = words
                elif words and words[0] == "caught":
                    catches.append(words)
        os.unlink(report)
    return code, out, err, failure, crash, catches


SYSTEM_LAYERS = ("libtrelisca_fail_allocation", "libc.so", "libstdc++.so", "libgcc_s.so")


def toolkit_frames_above_program(frames):
    """Frames between a signal and the program's nearest code, not counting
    the C library and the C++ runtime; None when no program frame shows."""
    depth = 0
    for frame in frames:
        module = frame.split("+")[0]
        if module == "program":
            return depth
        if not module.startswith(SYSTEM_LAYERS):
            depth += 1
    return None


def program_owns(failure, crash, catches):
    """The program's own failure: its code asked for the memory, or it caught
    the error and then ended by a signal in its own code or in a toolkit
    function it called directly (at most two toolkit frames above it). An
    error the toolkit raised crossed the toolkit's frames, which are built
    without exception support and may be left inconsistent (a lock never
    released, a widget listed but gone): what happens next in the toolkit is
    the toolkit's."""
    if failure[3] == "program":
        return True
    if crash is None or not any(caught[3] == "program" for caught in catches):
        return False
    depth = toolkit_frames_above_program(crash[4:])
    return depth is not None and depth <= 2


def describe_end(code):
    if code is None:
        return "hang"
    if code < 0:
        return "signal " + signal.Signals(-code).name
    return f"exit {code}"


def judge_start_up(code, out, err):
    lines = out.splitlines()
    if code == 0 and any(line.startswith("running") for line in lines):
        return True, "started"
    error_lines = [line for line in err.splitlines() if line.strip()]
    if code == 1 and any(line.startswith("box|Application Error|") for line in lines):
        return True, "box"
    if code == 1 and len(error_lines) == 1:
        return True, "line"
    return False, describe_end(code)


def judge_calcola(code, out, _err):
    lines = out.splitlines()
    works = STILL_WORKS in lines
    out_of_memory = any(line.startswith("box|") and line.endswith("|Out of memory.") for line in lines)
    right = f"result|{CALCOLA_RESULT}" in lines
    if code == 0 and works and out_of_memory:
        return True, "Out of memory."
    if code == 0 and works and right:
        return True, "result"
    if code == 0:
        return False, "wrong result" if works else "stopped working"
    return False, describe_end(code)


def count_from(child, library, arguments, prefix, directory):
    code, out, err, _, _, _ = run(child, library, arguments, 0, directory)
    for line in out.splitlines():
        if line.startswith(prefix):
            return int(line.split()[1])
    sys.exit(f"{' '.join(arguments)} without a failure did not run ({describe_end(code)}): {out}{err}")


def main():
    child, library = sys.argv[1:3]
    jobs = int(os.environ.get("TRELISCA_JOBS") or os.cpu_count() or 1)
    seed = int(os.environ.get("TRELISCA_ALLOCATION_SEED", "1"))
    samples = int(os.environ.get("TRELISCA_ALLOCATION_SAMPLES", "2400"))
    with tempfile.TemporaryDirectory() as directory:
        os.chmod(directory, 0o700)
        start_up_count = count_from(child, library, ["start-up"], "running ", directory)
        calcola_count = count_from(child, library, ["calcola", "0"], "counted ", directory)
        early = list(range(1, min(start_up_count, EVERY_EARLY_STEP) + 1))
        rest = range(EVERY_EARLY_STEP + 1, start_up_count + 1)
        start_up = early + sorted(random.Random(seed).sample(rest, min(samples, len(rest))))
        # Allocations after the first count (later painting) are reached too.
        calcola = list(range(1, calcola_count + 1))
        print(f"seed {seed}: start-up makes {start_up_count} allocations, {len(start_up)} of them failed in turn; "
              f"'Calcola' makes {calcola_count}, each failed in turn; {jobs} runs at a time", flush=True)
        cases = [("start-up", ["start-up"], n) for n in start_up] + \
                [("calcola", ["calcola", str(n)], n) for n in calcola]
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(lambda case: (case, run(child, library, case[1], case[2], directory)), cases))

    tally = collections.Counter()
    bad = []
    for (stage, _, number), (code, out, err, failure, crash, catches) in results:
        if failure is None:
            tally[(stage, "not reached", "-")] += 1
            continue
        judge = judge_start_up if stage == "start-up" else judge_calcola
        good, outcome = judge(code, out, err)
        who = "program" if program_owns(failure, crash, catches) else "toolkit/system"
        tally[(stage, who, outcome)] += 1
        if not good:
            bad.append((who, stage, number, outcome, failure, crash, catches, err))

    print(f"{'stage':9} {'asked for by':15} {'outcome':16} runs")
    for (stage, who, outcome), runs in sorted(tally.items()):
        print(f"{stage:9} {who:15} {outcome:16} {runs}")
    toolkit = collections.Counter((stage, failure[3], outcome) for who, stage, _, outcome, failure, _, _, _ in bad
                                  if who != "program")
    if toolkit:
        print("ended badly in the toolkit's or system frames, by the library that asked for the memory:")
        for (stage, library, outcome), runs in sorted(toolkit.items()):
            print(f"    {stage:9} {library:24} {outcome:16} {runs}")
    for who, stage, number, outcome, failure, crash, catches, err in sorted(bad):
        if who != "program" and not os.environ.get("TRELISCA_ALLOCATION_LIST"):
            continue
        print(f"{who}: {stage} N={number}: {outcome}; failed on the {failure[2]} thread in {failure[3]}: "
              f"{' '.join(failure[4:12])}")
        if catches:
            print(f"    caught in {', '.join(caught[3] for caught in catches)}; "
                  f"first: {' '.join(catches[0][4:10])}")
        if crash:
            print(f"    the signal landed in {crash[3]}: {' '.join(crash[4:14])}")
        last = [line for line in err.splitlines() if line.strip()][-2:]
        if last:
            print("    " + " / ".join(last))
    own = sum(1 for entry in bad if entry[0] == "program")
    print(f"{own} failures of the program's own ended badly; {len(bad) - own} in the toolkit's or system frames")
    return 1 if own else 0


if __name__ == "__main__":
    sys.exit(main())
