#!/usr/bin/env bash
# Inside the D-Bus session of run_e2e.sh: starts the window manager and the
# accessibility bus, then the driver, and stops them again on every path.
set -euo pipefail

program=$1 expected_tool=$2 artifacts=$3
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

# The window manager is up once it announces itself on the root window:
# xprop -spy prints the root window's properties now and each one again when
# it changes (the watched atom may not exist yet, so none is named).
exec {announcements}< <(exec stdbuf -oL xprop -root -spy)
spy_pid=$!
pids+=("$spy_pid")
announced=""
while read -r -t 60 line <&"$announcements"; do
    [[ "$line" == _NET_SUPPORTING_WM_CHECK*"window id"* ]] && { announced=yes; break; }
done
kill "$spy_pid" 2>/dev/null || true
[[ -n "$announced" ]] || { echo "the window manager did not start within 60 s:" >&2; cat "$artifacts/openbox.log" >&2; exit 1; }

# Debian's own python3, which has pyatspi, whatever else comes first on PATH.
/usr/bin/python3 "$here/drive_window.py" "$program" "$expected_tool" "$artifacts"
