#!/usr/bin/env bash
# End-to-end run of the built program as a user meets it: a private X session
# (x_session.sh) with a window manager, a D-Bus session with the
# accessibility bus, and the program driven through real key presses and
# mouse clicks.
#   run_e2e.sh PROGRAM EXPECTED_TEXT_TOOL ARTIFACT_DIR
# Everything it writes (logs, screenshots) goes into ARTIFACT_DIR.
set -euo pipefail

program=$(realpath "$1")
expected_tool=$(realpath "$2")
artifacts=$3
here=$(dirname "$(realpath "$0")")
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.log

# Every process started inside dies with the session or with its display.
# Debian's own python3, which has pyatspi, whatever else comes first on PATH;
# -B: the shared module it imports leaves no bytecode in the source tree.
timeout --kill-after=5 540 "$here/x_session.sh" --window-manager --accessibility --screen 1280x1024 \
    --logs "$artifacts" -- /usr/bin/python3 -B "$here/drive_window.py" "$program" "$expected_tool" "$artifacts"
