#!/usr/bin/env bash
# The build folder follows the switches of every run of scripts/test and scripts/run, not only of
# the run that made it: a later run with warnings as errors switched on or off builds so.
# A small project with the same switch stands in for the client, so the configure and the build
# take a second.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Switches LANGUAGES CXX)
option(BRELVO_WERROR "Treat compiler warnings as errors" OFF)
option(BRELVO_EXTRA "A switch the caller passes" OFF)
file(WRITE "${CMAKE_BINARY_DIR}/switches.txt" "werror=${BRELVO_WERROR} extra=${BRELVO_EXTRA}\n")
add_custom_target(nothing ALL)
CMAKE

source "$source_dir/scripts/deps.sh"
build="$work/build"
switches() { cat "$build/switches.txt"; }
quiet() { "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "the configure or build failed"; }; }

# Each row: the warnings switch, the caller's arguments, what the build must then have.
check() {
    local werror="$1" expect="$2"
    shift 2
    BRELVO_WERROR="$werror" quiet brelvo_configure_and_build "$work/src" "$build" "$@"
    [ "$(switches)" = "$expect" ] || fail "BRELVO_WERROR='$werror' $*: got '$(switches)', expected '$expect'"
}
check ON "werror=ON extra=OFF"
check "" "werror=OFF extra=OFF"
check ON "werror=ON extra=OFF"
check ON "werror=ON extra=ON" -DBRELVO_EXTRA=ON
check ON "werror=ON extra=OFF" -DBRELVO_EXTRA=OFF
check "" "werror=ON extra=OFF" -DBRELVO_WERROR=ON
echo "the build folder follows every run's switches"
