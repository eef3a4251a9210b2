#!/usr/bin/env bash
# Packs the Release build as a .deb (CPack), checks it with lintian (no error and no warning,
# pedantic tags and infos shown) and that no file in it names a folder of this machine's
# build, installs it on this machine, validates its menu entry and AppStream metainfo as
# installed, and starts the installed game headless until its main menu is up. Exit 0 when
# all of that held.
#
#   scripts/package-check.sh [BUILD_FOLDER]     (default: build/, a configured Release build)
#
# Installing needs root (sudo is used when not root). The validators come from lintian,
# desktop-file-utils and appstream (scripts/install-deps.sh installs them).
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

# Lintian as a distribution runs it on an upload; root is what this check installs with.
lintian --pedantic -I --fail-on error,warning --allow-root "$deb" >"$build/lintian.log" 2>&1 ||
    { cat "$build/lintian.log" >&2; fail "lintian reports errors or warnings on $(basename "$deb")"; }

# Nothing shipped may name the build machine's folders (the source tree or the build).
unpacked="$(mktemp -d)"
dpkg-deb -x "$deb" "$unpacked"
find "$unpacked" -name '*.gz' -exec gunzip -f {} +
leaks="$(grep -rlF -e "$root" -e "$build" "$unpacked" || true)"
rm -rf "$unpacked"
[ -z "$leaks" ] || fail "shipped files name a folder of the build machine: ${leaks//$unpacked/}"

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -o DPkg::Lock::Timeout=300 -y -q --reinstall --no-install-recommends "$deb" \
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
# Games live in /usr/games, which a desktop session has on its PATH (a container may not).
game="$(PATH="$PATH:/usr/games" command -v "$exec_name")" || fail "the menu entry starts '$exec_name', which is not on PATH"
release="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")"
[ "$release" = "$installed" ] || fail "the metainfo's release is '$release', the package's version $installed"
[ -s "/usr/share/man/man6/$exec_name.6.gz" ] || fail "no manual page $exec_name(6) installed"

# The installed game, started from elsewhere, finds its own data and reaches the menu.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
[ "$("$game" --version)" = "Sugar Swap $installed" ] || fail "--version does not say the package's version $installed"
if "$game" --version >/dev/full 2>/dev/null; then fail "--version into a full disk says it succeeded"; fi
help="$("$game" --help)"
[ "$(head -n 1 <<<"$help")" = "usage: $exec_name [options]" ] || fail "the usage line does not name $exec_name: $(head -n 1 <<<"$help")"
docs="$(sed -n 's/^Commands and replies of the automation interface: //p' <<<"$help")"
[ -s "$docs" ] || fail "--help points to '$docs', which is not installed"
# The page lists exactly the options --help lists.
page_options="$(zcat "/usr/share/man/man6/$exec_name.6.gz" | sed 's/\\-/-/g' | sed -n 's/^\.BI\{0,1\} \(--[a-z-]*\).*/\1/p' | sort)"
help_options="$(sed -n 's/^  \(--[a-z-]*\).*/\1/p' <<<"$help" | sort)"
[ "$page_options" = "$help_options" ] || fail "the manual page's options differ from --help's: $(diff <(echo "$page_options") <(echo "$help_options") | tr '\n' ' ')"
(cd "$work" && "$game" --headless --frames 150 --data-dir "$work/data" --host-log "$work/host.log") \
    >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; fail "the installed game did not run"; }
grep -q '"onPageStart","params":{"page":"MainPage"}' "$work/host.log" || { cat "$work/out.log" >&2; fail "the installed game did not reach its menu"; }
echo "package-check: OK: $(basename "$deb") is lintian-clean, installs, its menu entry, metainfo and manual page agree, $game reaches the menu"
