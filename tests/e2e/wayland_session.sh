#!/usr/bin/env bash
# Runs a command inside a private, headless Wayland session that touches no
# session of the machine: sway on its headless backend with one output and no
# XWayland, in a runtime directory of its own, with a D-Bus session of its
# own and, on request, the accessibility bus. Everything it starts ends with
# the command, on every path. sway refuses to run as root: called as root,
# the compositor and the command run as the unprivileged user nobody.
#
#   wayland_session.sh [--accessibility] [--screen WxH] [--logs DIR]
#                      [--writable DIR] -- COMMAND [ARGUMENT...]
#
#   --accessibility  start the accessibility bus (at-spi-bus-launcher)
#   --screen WxH     the output's size (default 1280x1024)
#   --logs DIR       where the compositor's log goes (default: thrown away)
#   --writable DIR   a directory the command may write to although it runs as
#                    nobody: given to that user for the session, and back after
#
# The command gets a clean environment: PATH, HOME (a directory of the
# session), LANG, the TRELISCA_* variables, WAYLAND_DISPLAY, XDG_RUNTIME_DIR,
# SWAYSOCK (for swaymsg), TRELISCA_COMPOSITOR_PID (the compositor's process,
# which the command may end) and DBUS_SESSION_BUS_ADDRESS. The files it runs
# must be readable by nobody when called as root. The exit status is the
# command's.
set -euo pipefail

accessibility="" screen=1280x1024 logs="" writable=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --accessibility) accessibility=yes; shift ;;
        --screen) screen=$2; shift 2 ;;
        --logs) logs=$2; shift 2 ;;
        --writable) writable+=("$2"); shift 2 ;;
        --) shift; break ;;
        *) echo "wayland_session.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[[ $# -gt 0 ]] || { echo "usage: wayland_session.sh [options] -- COMMAND [ARGUMENT...]" >&2; exit 2; }

as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
user_owns() {
    if [[ ${#as_user[@]} -gt 0 ]]; then chown -R 65534:65534 "$@"; fi
}

runtime=$(mktemp -d /tmp/trelisca-wayland.XXXXXX)
mkdir "$runtime/home"
sway_pid="" command_pid=""
owners=()
for directory in "${writable[@]}"; do
    owners+=("$(stat -c %u:%g "$directory")")
done
[[ -n "$logs" ]] && mkdir -p "$logs"
sway_log=${logs:+$logs/sway.log}
sway_log=${sway_log:-/dev/null}

# shellcheck disable=SC2317  # run by the trap below
cleanup() {
    # The command's whole process group: the bus, the program, the driver.
    if [[ -n "$command_pid" ]]; then
        kill -- -"$command_pid" 2>/dev/null || true
        wait "$command_pid" 2>/dev/null || true
    fi
    if [[ -n "$sway_pid" ]]; then
        kill "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    local index
    for index in "${!writable[@]}"; do
        chown -R "${owners[index]}" "${writable[index]}" 2>/dev/null || true
    done
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

cat >"$runtime/config" <<END
xwayland disable
output HEADLESS-1 resolution $screen position 0 0
font pango:Liberation Sans 10
exec printf '%s\n%s\n' "\$WAYLAND_DISPLAY" "\$SWAYSOCK" >$runtime/session.new && mv $runtime/session.new $runtime/session
END
user_owns "$runtime" "${writable[@]}"
chmod 0700 "$runtime"

environment=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime/home" XDG_RUNTIME_DIR="$runtime"
    LANG="${LANG:-C.UTF-8}")
while IFS= read -r variable; do
    environment+=("$variable=${!variable}")
done < <(compgen -e | grep '^TRELISCA_' || true)

WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" env -i "${environment[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway --config "$runtime/config" >"$sway_log" 2>&1 </dev/null &
sway_pid=$!

# The config's last line writes the socket names once the compositor runs.
for _ in $(seq 600); do
    [[ -s "$runtime/session" ]] && break
    kill -0 "$sway_pid" 2>/dev/null || { echo "sway ended at start-up:" >&2; cat "$sway_log" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$runtime/session" ]] || { echo "sway did not start within 60 s" >&2; exit 1; }
{ read -r display; read -r ipc; } <"$runtime/session"
environment+=(WAYLAND_DISPLAY="$display" SWAYSOCK="$ipc" TRELISCA_COMPOSITOR_PID="$sway_pid")

inside=("$@")
if [[ -n "$accessibility" ]]; then
    # The accessibility bus dies with the D-Bus session.
    inside=(bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & exec "$@"' bash "$@")
fi
# In a process group of its own, so that a signal to this script (a time
# limit) ends all of it; `wait` gives way to the signal, a foreground command
# would not.
setsid "${as_user[@]}" env -i "${environment[@]}" dbus-run-session -- "${inside[@]}" </dev/null &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
