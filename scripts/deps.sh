#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are not installed yet.
# Sourced by scripts/run and scripts/test; works as root or as a user with sudo.
set -euo pipefail

brelvo_install_deps() {
    local list="$1"
    local missing=()
    local pkg
    while IFS= read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="$(echo "$pkg" | tr -d '[:space:]')"
        [ -n "$pkg" ] || continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done <"$list"
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "Missing packages: ${missing[*]}; run as root or install sudo." >&2
            return 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    # Another apt or dpkg may be at work (a fresh machine updates itself in its first minutes):
    # wait for it rather than fail at once. apt's own lock timeout covers dpkg's locks; the package
    # lists' lock of "apt-get update" it does not, so that one is waited for here.
    local wait=600
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q -o "DPkg::Lock::Timeout=$wait")
    brelvo_wait_for_package_manager "$wait"
    $sudo "${apt[@]}" update
    brelvo_wait_for_package_manager "$wait"
    $sudo "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# Waits up to $1 seconds while another process holds one of apt's or dpkg's locks, saying so once.
brelvo_wait_for_package_manager() {
    local limit="$1" waited=0 holder
    command -v lslocks >/dev/null 2>&1 || return 0
    while holder="$(lslocks -n -o PID,PATH 2>/dev/null |
        awk '$2 ~ /^\/var\/(lib\/dpkg\/lock(-frontend)?|lib\/apt\/lists\/lock|cache\/apt\/archives\/lock)$/ {print $1; exit}')" &&
        [ -n "$holder" ] && [ "$waited" -lt "$limit" ]; do
        if [ "$waited" -eq 0 ]; then
            echo "Another package manager is at work (process $holder, $(ps -o comm= -p "$holder" 2>/dev/null || echo unknown)):" \
                "waiting up to $((limit / 60)) minutes for it to finish."
        fi
        sleep 2
        waited=$((waited + 2))
    done
}

brelvo_configure_and_build() {
    local src="$1" build="$2"
    shift 2
    local launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        # Paths under the source folder are hashed relative to it, and the working folder is left
        # out of the hash, so a clone in another folder (CI's) hits what an earlier build cached.
        export CCACHE_BASEDIR="$src"
        export CCACHE_NOHASHDIR=true
        # The targets' precompiled headers (CMakeLists.txt): the cache hashes the header it was made
        # from and takes it as it is; it was made moments before the files that use it.
        export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        # Two build trees of the whole project (Release, and the sanitizers' with debug information).
        export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
    fi
    # CI builds with warnings as errors (.ci/run). Every switch is passed at every configure, so a
    # later run in the same folder with other switches builds with them; the caller's own arguments
    # come last and win.
    set -- -DBRELVO_WERROR="$([ "${BRELVO_WERROR:-}" = ON ] && echo ON || echo OFF)" "$@"
    local gen=()
    # The generator is chosen once: a folder configured for another cannot change it.
    if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
        gen=(-G Ninja)
    fi
    cmake -S "$src" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
    cmake --build "$build" --parallel "$(nproc)" ${BRELVO_BUILD_TARGETS:+--target $BRELVO_BUILD_TARGETS}
}
