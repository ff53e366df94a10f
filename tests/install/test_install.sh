#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop needs: the program, a valid
# desktop entry named after the client's desktop id, and the three hicolor icons.
set -euo pipefail
build="$1" source="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
id="$(sed -n 's/.*QStringLiteral("\([^"]*\)").*/\1/p' "$source/platform/desktopid.h" | head -n 1)"
[ -n "$id" ] || fail "no desktop id in platform/desktopid.h"

[ -x "$prefix/bin/BrelvoClient" ] || fail "bin/BrelvoClient missing"
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "share/applications/$id.desktop missing"
desktop-file-validate "$entry" || fail "$id.desktop does not validate"
grep -qx "Icon=$id" "$entry" || fail "the entry's icon is not $id"
grep -qx "StartupWMClass=BrelvoClient" "$entry" || fail "the entry's window class is not BrelvoClient"
for size in 48 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$icon" ] || fail "hicolor ${size}x${size} icon missing"
    dims="$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon")"
    [ "$dims" = "${size}x${size}" ] || fail "hicolor ${size}x${size} icon is $dims"
done
echo "installed: bin/BrelvoClient, $id.desktop, 3 icons"
