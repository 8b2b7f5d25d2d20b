#!/usr/bin/env bash
# Runs one test command in a fresh temporary directory of its own (TMPDIR points there),
# optionally on an X server of its own, optionally framed by a window manager:
#   isolated.sh [--x | --wm] COMMAND [ARGUMENT]...
# The X server takes the first free display number in DOZAR_TEST_DISPLAYS ("FIRST-LAST",
# 100-199 by default); the server's own lock file decides between tests that start at once.
# The directory is removed when the test passes and kept, with its path printed, when not.
set -uo pipefail

x=none
case "${1:-}" in
    --x) x=plain; shift ;;
    --wm) x=wm; shift ;;
esac
[ $# -gt 0 ] || { echo "usage: isolated.sh [--x | --wm] COMMAND [ARGUMENT]..." >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dozar-test.XXXXXX") || exit 1
export TMPDIR="$scratch"
# The runner's default results store goes to the test's own directory, never the user's.
export XDG_DATA_HOME="$scratch/data"
xvfb_pid=""
wm_pid=""
finish() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    wm_pid=""
    xvfb_pid=""
}
trap finish EXIT

# True once the server started as $xvfb_pid answers on display $1 and holds its lock.
ours() {
    [ "$(tr -d ' ' <"/tmp/.X$1-lock" 2>/dev/null)" = "$xvfb_pid" ] && xdpyinfo -display ":$1" >/dev/null 2>&1
}

start_x() {
    local range=${DOZAR_TEST_DISPLAYS:-100-199}
    local number
    for number in $(seq "${range%-*}" "${range#*-}"); do
        [ -e "/tmp/.X$number-lock" ] && continue
        # -noreset: the server must not reset when its last client goes between two checks.
        Xvfb ":$number" -screen 0 1600x1200x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 150); do
            if ours "$number"; then
                export DISPLAY=":$number"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        # Another test took the number first, or the server never answered.
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=""
    done
    echo "isolated.sh: no X server could start on a display in $range" >&2
    return 1
}

start_wm() {
    openbox >"$scratch/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 150); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    echo "isolated.sh: openbox did not start" >&2
    return 1
}

case "$x" in
    plain) start_x || exit 1 ;;
    wm) { start_x && start_wm; } || exit 1 ;;
esac

"$@"
status=$?
finish
if [ "$status" -eq 0 ]; then
    rm -rf "$scratch"
else
    echo "isolated.sh: the test's files are kept in $scratch" >&2
fi
exit "$status"
