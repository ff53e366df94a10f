#!/usr/bin/env bash
# Runs a test program on an X display of its own (Xvfb) managed by a window manager (openbox), as
# an operator's desktop runs the client: the rows whose behaviour only a window manager gives
# (which window is activated, which has the keyboard, how the windows are stacked) mean something
# there. CTest's desktop_<program> tests run through it (tests/CMakeLists.txt,
# brelvo_desktop_test); a program started by hand too:
#
#   tests/scripts/ondesktop.sh PROGRAM [ARGUMENTS...]
#
# PROGRAM runs with DISPLAY and QT_QPA_PLATFORM=xcb set, once openbox manages the display; the
# display and its manager end with it, and its exit code is the script's. Nothing is installed
# here: scripts/packages.txt lists Xvfb and openbox.
set -euo pipefail
if [ $# -eq 0 ]; then
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
for program in Xvfb openbox; do
    if ! command -v "$program" >/dev/null; then
        echo "$program is not installed: scripts/packages.txt lists it" >&2
        exit 1
    fi
done

scratch="$(mktemp -d)"
started=()
finish() {
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[$i]}" 2>/dev/null || true
        wait "${started[$i]}" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap finish EXIT

# The X server picks a free display itself and writes its number once it takes connections.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
started+=($!)
if ! read -r -t 30 number <"$scratch/display"; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$number"

# The manager is at work before the program starts, as on a desktop: the program learns then what
# the manager tells of its frames.
openbox --sm-disable --startup "touch $scratch/manager-ready" >"$scratch/openbox.log" 2>&1 &
started+=($!)
for _ in $(seq 1 300); do
    [ -e "$scratch/manager-ready" ] && break
    sleep 0.1
done
if [ ! -e "$scratch/manager-ready" ]; then
    echo "openbox did not start:" >&2
    cat "$scratch/openbox.log" >&2
    exit 1
fi

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
