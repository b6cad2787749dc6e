#!/usr/bin/env bash
# Runs a command inside a private X session that touches no session of the
# machine: a virtual screen (Xvfb, on a display number it picks itself), a
# D-Bus session bus of its own and, on request, a window manager (openbox)
# and the accessibility bus. Everything it starts ends with the command, on
# every path.
#
#   x_session.sh [--window-manager] [--accessibility] [--screen WxH]
#                [--logs DIR] [--] COMMAND [ARGUMENT...]
#
#   --window-manager  start openbox; the command starts once it has announced
#                     itself on the root window
#   --accessibility   start the accessibility bus (at-spi-bus-launcher)
#   --screen WxH      the screen's size (default 1280x1024)
#   --logs DIR        where the servers' logs go (xvfb.log, dbus.log,
#                     openbox.log, at-spi.log; default: thrown away)
#
# The command runs with DISPLAY and DBUS_SESSION_BUS_ADDRESS set and
# WAYLAND_DISPLAY unset; the exit status is the command's.
set -euo pipefail

window_manager="" accessibility="" screen=1280x1024 logs=""
while [[ $# -gt 0 ]]; do
    case $1 in
        --window-manager) window_manager=yes; shift ;;
        --accessibility) accessibility=yes; shift ;;
        --screen) screen=$2; shift 2 ;;
        --logs) logs=$2; shift 2 ;;
        --) shift; break ;;
        -*) echo "x_session.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
[[ $# -gt 0 ]] || { echo "usage: x_session.sh [options] [--] COMMAND [ARGUMENT...]" >&2; exit 2; }

work=$(mktemp -d)
logs=${logs:-$work}
mkdir -p "$logs"
pids=() command_pid=""
# shellcheck disable=SC2317  # run by the trap below
cleanup() {
    local pid
    # The command's whole process group.
    if [[ -n "$command_pid" ]]; then
        kill -- -"$command_pid" 2>/dev/null || true
        wait "$command_pid" 2>/dev/null || true
    fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
unset WAYLAND_DISPLAY

# Each server writes what its clients need to fd 3, here a FIFO: the read
# wakes as soon as the server is ready, and sees the end of the file at once
# if the server dies first.
mkfifo "$work/display" "$work/bus"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$logs/xvfb.log" 2>&1 &
pids+=($!)
display=""
read -r -t 60 display <"$work/display" || true
[[ -n $display ]] || { echo "Xvfb gave no display within 60 s:" >&2; cat "$logs/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$logs/dbus.log" 2>&1 &
pids+=($!)
DBUS_SESSION_BUS_ADDRESS=""
read -r -t 60 DBUS_SESSION_BUS_ADDRESS <"$work/bus" || true
[[ -n $DBUS_SESSION_BUS_ADDRESS ]] || { echo "no session bus within 60 s:" >&2; cat "$logs/dbus.log" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS

if [[ -n $accessibility ]]; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$logs/at-spi.log" 2>&1 &
    pids+=($!)
fi

if [[ -n $window_manager ]]; then
    openbox --sm-disable >"$logs/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager is up once it announces itself on the root window:
    # xprop -spy prints the root window's properties now and each one again
    # when it changes (the watched atom may not exist yet, so none is named).
    exec {announcements}< <(exec stdbuf -oL xprop -root -spy)
    spy_pid=$!
    pids+=("$spy_pid")
    announced=""
    while read -r -t 60 line <&"$announcements"; do
        [[ $line == _NET_SUPPORTING_WM_CHECK*"window id"* ]] && { announced=yes; break; }
    done
    kill "$spy_pid" 2>/dev/null || true
    [[ -n $announced ]] || { echo "openbox did not start within 60 s:" >&2; cat "$logs/openbox.log" >&2; exit 1; }
fi

# In a process group of its own, so that a signal to this script (a time
# limit) ends all of it; `wait` gives way to the signal, a foreground command
# would not.
setsid "$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
