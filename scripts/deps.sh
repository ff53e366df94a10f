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
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

brelvo_configure_and_build() {
    local src="$1" build="$2"
    shift 2
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        # Paths under the source folder are hashed relative to it, and the working folder is left
        # out of the hash, so a clone in another folder (CI's) hits what an earlier build cached.
        export CCACHE_BASEDIR="$src"
        export CCACHE_NOHASHDIR=true
        # Two build trees of the whole project (Release, and the sanitizers' with debug information).
        export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
    fi
    # CI builds with warnings as errors (.ci/run).
    if [ "${BRELVO_WERROR:-}" = ON ]; then
        set -- -DBRELVO_WERROR=ON "$@"
    fi
    local gen=()
    if command -v ninja >/dev/null 2>&1; then
        gen=(-G Ninja)
    fi
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$src" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
    fi
    cmake --build "$build" --parallel "$(nproc)" ${BRELVO_BUILD_TARGETS:+--target $BRELVO_BUILD_TARGETS}
}
