#!/usr/bin/env bash
# Plays the real game window under Xvfb with real mouse clicks and key presses:
# menu -> world 1 -> level list -> goals of level 1 -> the level -> back key -> level
# list -> back button -> worlds -> back key -> menu. Then checks the host messages the
# game wrote, in order. Exit 0 when every screen came and went as it should.
#
#   scripts/play-xvfb.sh [BUILD_FOLDER]      (default: build/; needs BUILD_FOLDER/game)
#
# Needs Debian's xvfb (xvfb-run) and xdotool (scripts/install-deps.sh installs both).
# The window is 540 x 864 pixels: the design area's own aspect ratio, so the screens
# are laid out at 800 x 1280 design units with a scale of 1 and 0.675 pixels per unit.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
game="$build/game"
if [ ! -x "$game" ]; then
    echo "play-xvfb: no executable $game; build first (scripts/build.sh)" >&2
    exit 2
fi
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "play-xvfb: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

# Re-run inside a private X server.
if [ -z "${PLAY_XVFB_DISPLAY_READY:-}" ]; then
    shots="${PLAY_XVFB_SHOTS:-}"
    if [ -n "$shots" ]; then mkdir -p "$shots" && shots="$(cd "$shots" && pwd)"; fi
    exec env PLAY_XVFB_DISPLAY_READY=1 PLAY_XVFB_SHOTS="$shots" xvfb-run -a -s "-screen 0 1280x1280x24" "$0" "$build"
fi

frame_w=540
frame_h=864
px_per_unit=0.675   # frame pixels per design unit at this window size

work="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
    if [ "${PLAY_XVFB_KEEP:-}" = "" ]; then rm -rf "$work"; else echo "play-xvfb: kept $work"; fi
}
trap cleanup EXIT
hostlog="$work/host.log"
: >"$hostlog"

fail() {
    echo "play-xvfb: FAIL: $*" >&2
    echo "--- host messages so far:" >&2
    cat "$hostlog" >&2
    echo "--- last lines of the game's log:" >&2
    tail -n 20 "$work/game.log" >&2 || true
    exit 1
}

# Design units (y up, origin bottom-left) -> frame pixels (y down).
to_px() { awk -v x="$1" -v y="$2" -v k="$px_per_unit" -v h="$frame_h" 'BEGIN { printf "%d %d", x * k + 0.5, h - y * k + 0.5 }'; }
# Width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d %d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

"$game" --window "${frame_w}x${frame_h}" --data-dir "$work/data" --host-log "$hostlog" >"$work/game.log" 2>&1 &
pid=$!

wid=""
for _ in $(seq 1 100); do
    wid="$(xdotool search --name "Sugar Swap" 2>/dev/null | head -n 1 || true)"
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the game exited before its window appeared"
    sleep 0.1
done
[ -n "$wid" ] || fail "no window titled 'Sugar Swap' appeared"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Waits until the host log has had `count` lines matching the pattern (default 1).
wait_for() {
    local pattern="$1" count="${2:-1}"
    for _ in $(seq 1 150); do
        [ "$(grep -c -- "$pattern" "$hostlog" || true)" -ge "$count" ] && { sleep 0.7; return 0; }
        kill -0 "$pid" 2>/dev/null || fail "the game exited while waiting for $pattern"
        sleep 0.1
    done
    fail "timed out waiting for $pattern (x$count)"
}
click_design() {
    local at
    at="$(to_px "$1" "$2")"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" $at
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}
back_key() {
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key --clearmodifiers Escape
}

# Design places, from the screens' layout at 800 x 1280 with scale 1.
read -r _ item_h < <(png_size "$root/Resources/stage/unlock_bg.png")
menu_play="400 640"                                # the play button at the centre
world1="212 928"                                   # (0.265, 0.7) of the 800 x 800 panel at (400, 768)
level1="400 $((710 + 420 - item_h / 2))"           # first item under the list's top edge
goals_play="400 256"                               # 0.2 of the height
list_back="400 192"                                # 0.15 of the height

wait_for '"page":"MainPage"'
# shellcheck disable=SC2086
click_design $menu_play
wait_for '"page":"SelectWorldPage"'
# shellcheck disable=SC2086
click_design $world1
wait_for '"onPageStart","params":{"page":"StagePage"'
# shellcheck disable=SC2086
click_design $level1
wait_for '"page":"GoalsPage"'
# shellcheck disable=SC2086
click_design $goals_play
wait_for '"startLevel"'
sleep 1
back_key
wait_for '"onPageStart","params":{"page":"StagePage"' 2
# shellcheck disable=SC2086
click_design $list_back
wait_for '"onPageStart","params":{"page":"SelectWorldPage"' 2
back_key
wait_for '"onPageStart","params":{"page":"MainPage"' 2

# The whole run, as the host saw it.
got="$(sed -E 's/^\{"method":"([A-Za-z]+)"(,"params":\{"[a-zA-Z]+":"([^"]*)"\})?\}$/\1 \3/; s/ $//' "$hostlog")"
expected="onPageStart LoadingPage
onPageEnd LoadingPage
showAdmobAds
onPageStart MainPage
showOblimoAds 1
onPageEnd MainPage
onPageStart SelectWorldPage
onPageEnd SelectWorldPage
onPageStart StagePage
onPageEnd StagePage
onPageStart GoalsPage
onPageEnd GoalsPage
startLevel level-1-1
onPageStart PlayGamePage
onPageEnd PlayGamePage
onPageStart StagePage
onPageEnd StagePage
onPageStart SelectWorldPage
onPageEnd SelectWorldPage
showAdmobAds
onPageStart MainPage"
if [ "$got" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$got") >&2 || true
    fail "the host messages differ from the expected run (- expected, + got)"
fi
echo "play-xvfb: OK: menu -> world 1 -> level 1 -> back to the menu, $(wc -l <"$hostlog") host messages as expected"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

source "$root/scripts/play-xvfb-window.sh"
