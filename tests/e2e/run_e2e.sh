#!/usr/bin/env bash
# End-to-end run of the built program as a user meets it: a virtual X screen
# with a window manager, a D-Bus session with the accessibility bus, and the
# program driven through real key presses and mouse clicks.
#   run_e2e.sh PROGRAM EXPECTED_TEXT_TOOL ARTIFACT_DIR [SCREENSHOT_COPY]
set -euo pipefail

program=$(realpath "$1")
expected_tool=$(realpath "$2")
artifacts=$3
screenshot_copy=${4:-}
here=$(dirname "$(realpath "$0")")
mkdir -p "$artifacts"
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

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
    >"$artifacts/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb failed to start" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The session: its own bus, window manager and accessibility bus. Every
# process started inside dies with the session script or with the display.
timeout --kill-after=5 50 dbus-run-session -- bash "$here/e2e_session.sh" \
    "$program" "$expected_tool" "$artifacts" "$screenshot_copy"
