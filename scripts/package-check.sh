#!/usr/bin/env bash
# Packs the Release build as a .deb (CPack), installs it on this machine, validates its
# menu entry and AppStream metainfo as installed, and starts the installed game
# headless until its main menu is up. Exit 0 when all of that held.
#
#   scripts/package-check.sh [BUILD_FOLDER]     (default: build/, a configured Release build)
#
# Installing needs root (sudo is used when not root). The validators come from
# desktop-file-utils and appstream (scripts/install-deps.sh installs both).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
app_id="org.sugarswap.SugarSwap"
fail() { echo "package-check: FAIL: $*" >&2; exit 1; }

rm -f "$build"/sugar-swap_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { tail -20 "$build/cpack.log" >&2; fail "cpack could not make the package"; }
deb="$(ls "$build"/sugar-swap_*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || fail "cpack made no .deb"

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --reinstall --no-install-recommends "$deb" \
    >"$build/deb-install.log" 2>&1 || { tail -20 "$build/deb-install.log" >&2; fail "the package does not install"; }
installed="$(dpkg-query -W -f='${Version}' sugar-swap)"

desktop_file="/usr/share/applications/$app_id.desktop"
metainfo="/usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop_file" || fail "the menu entry $desktop_file does not validate"
appstreamcli validate --no-net "$metainfo" >"$build/appstream.log" 2>&1 || { cat "$build/appstream.log" >&2; fail "the metainfo does not validate"; }
for size in 16x16 32x32 48x48 64x64 128x128 256x256 512x512; do
    [ -s "/usr/share/icons/hicolor/$size/apps/$app_id.png" ] || fail "no $size icon installed"
done
[ -s "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon installed"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop_file")"
game="$(command -v "$exec_name")" || fail "the menu entry starts '$exec_name', which is not on PATH"

# The installed game, started from elsewhere, finds its own data and reaches the menu.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
[ "$("$game" --version)" = "Sugar Swap $installed" ] || fail "--version does not say the package's version $installed"
(cd "$work" && "$game" --headless --frames 150 --data-dir "$work/data" --host-log "$work/host.log") \
    >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; fail "the installed game did not run"; }
grep -q '"onPageStart","params":{"page":"MainPage"}' "$work/host.log" || { cat "$work/out.log" >&2; fail "the installed game did not reach its menu"; }
echo "package-check: OK: $(basename "$deb") installs, its menu entry and metainfo validate, $game reaches the menu"
