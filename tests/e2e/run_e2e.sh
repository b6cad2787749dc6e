#!/usr/bin/env bash
# End-to-end run of the built program as a user meets it: a virtual X screen
# with a window manager, a D-Bus session with the accessibility bus, and the
# program driven through real key presses and mouse clicks.
#   run_e2e.sh PROGRAM EXPECTED_TEXT_TOOL ARTIFACT_DIR
# Everything it writes (logs, screenshots) goes into ARTIFACT_DIR.
set -euo pipefail

program=$(realpath "$1")
expected_tool=$(realpath "$2")
artifacts=$3
here=$(dirname "$(realpath "$0")")
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.log
work=$(mktemp -d)
xvfb_pid=""

cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3, here a
# FIFO: the read below wakes as soon as the server is ready, and sees the end
# of the file at once if the server dies first.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
    >"$artifacts/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 60 display <"$work/display" || true
[[ -n "$display" ]] || { echo "Xvfb gave no display within 60 s:" >&2; cat "$artifacts/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

# The session: its own bus, window manager and accessibility bus. Every
# process started inside dies with the session script or with the display.
timeout --kill-after=5 540 dbus-run-session -- bash "$here/e2e_session.sh" \
    "$program" "$expected_tool" "$artifacts"
