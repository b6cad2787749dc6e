#!/usr/bin/env bash
# Inside the D-Bus session of run_e2e.sh: starts the window manager and the
# accessibility bus, then the driver, and stops them again on every path.
set -euo pipefail

program=$1 expected_tool=$2 artifacts=$3 screenshot_copy=$4
here=$(dirname "$(realpath "$0")")
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$artifacts/at-spi.log" 2>&1 &
pids+=($!)
openbox --sm-disable >"$artifacts/openbox.log" 2>&1 &
pids+=($!)

# The window manager is up once it announces itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

# Debian's own python3, which has pyatspi, whatever else comes first on PATH.
/usr/bin/python3 "$here/drive_window.py" "$program" "$expected_tool" "$artifacts" "$screenshot_copy"
