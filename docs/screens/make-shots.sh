#!/usr/bin/env bash
# Renders every screen of the game headless at three frame sizes into this folder:
#   docs/screens/make-shots.sh [BUILD_FOLDER]     (default: build/; needs BUILD_FOLDER/game)
# Each run plays one scripted path through the real screens with taps at the places the
# layout gives for that frame (design units -> frame pixels), with a prepared save so
# the lists show stars, badges and an open second world. Three tiny level files, given
# through --resources, end a level at once: won (levels 1-3 and 1-5, the latter with the
# rate prompt) and lost (level 1-4).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
game="$build/game"
[ -x "$game" ] || { echo "make-shots: no executable $game; build first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/res/config"
board='[[0,0,0,0,0,0,0,0],[0,1,1,1,1,1,1,0],[0,1,1,1,1,1,1,0],[0,1,1,1,1,1,1,0],[0,1,1,1,1,1,1,0],[0,1,1,1,1,1,1,0],[0,1,1,1,1,1,1,0],[0,1,1,1,1,1,1,0],[0,0,0,0,0,0,0,0]]'
echo "{\"tileMap\":$board,\"moves\":5,\"target\":[]}" >"$work/res/config/stage1_3.txt"
echo "{\"tileMap\":$board,\"moves\":0,\"target\":[{\"type\":1,\"data\":[{\"candy_type\":2,\"collects\":12}]},{\"type\":3,\"collects\":2}]}" >"$work/res/config/stage1_4.txt"
echo "{\"tileMap\":$board,\"moves\":2,\"target\":[]}" >"$work/res/config/stage1_5.txt"

shoot() {
    local fw="$1" fh="$2" tag="$3"
    # The design area and the screens' scale, as the game computes them for this frame.
    read -r dw dh s < <(awk -v fw="$fw" -v fh="$fh" 'BEGIN {
        sx = fw / 800; sy = fh / 1280
        if (sx > sy) { dw = 800; dh = 1280 * sy / sx } else { dw = 800 * sx / sy; dh = 1280 }
        s = (dw / 800 < 1) ? dw / 800 : dh / 1280
        printf "%.6f %.6f %.6f\n", dw, dh, s }')
    # tap X Y in design units
    tap() { awk -v x="$1" -v y="$2" -v fw="$fw" -v fh="$fh" -v dw="$dw" -v dh="$dh" \
        'BEGIN { printf "tap %d %d\n", x * fw / dw + 0.5, fh - y * fh / dh + 0.5 }'; }
    local W="$dw" H="$dh"
    item() {   # the centre of level item n of the list
        awk -v n="$1" -v W="$W" -v H="$H" -v s="$s" 'BEGIN { printf "%f %f", W / 2, H / 2 + 70 + 420 * s - s * (78 + (n - 1) * 146) }'
    }
    local out="$here/$tag"
    {
        echo "shot $out-1-loading.png"
        # A save: three levels passed, two open (levels 3-5 are the ones the run plays), later
        # ones locked, and world 1's last level passed so that world 2 shows open.
        echo "set stage_1_1 1-1-3-0-12500"
        echo "set stage_1_2 1-2-2-0-8150"
        echo "set stage_1_3 1-3-1-0-4200"   # replayed: the win page shows the stored best
        for l in 4 5; do echo "set stage_1_$l 1-$l-0-1-0"; done
        echo "set stage_1_30 1-30-1-0-6400"
        echo "set stage_2_1 2-1-3-0-9100"
        echo "wait 3"
        echo "shot $out-2-menu.png"
        tap "$(awk -v W="$W" 'BEGIN{print W/2}')" "$(awk -v H="$H" 'BEGIN{print H/2}')"
        echo "wait 1.5"
        echo "shot $out-3-worlds.png"
        tap "$(awk -v W="$W" -v s="$s" 'BEGIN{print W/2 - 188*s}')" "$(awk -v H="$H" -v s="$s" 'BEGIN{print 0.6*H + 160*s}')"
        echo "wait 1.5"
        echo "shot $out-4-levels.png"
        # shellcheck disable=SC2046
        tap $(item 1)
        echo "wait 1.5"
        echo "shot $out-5-goals.png"
        tap "$(awk -v W="$W" 'BEGIN{print W/2}')" "$(awk -v H="$H" 'BEGIN{print 0.2*H}')"
        echo "wait 3"
        echo "shot $out-6-play.png"
        tap "$(awk -v W="$W" 'BEGIN{print 0.86*W}')" "$(awk -v H="$H" 'BEGIN{print 0.1*H}')"
        echo "wait 0.5"
        echo "shot $out-7-pause.png"
        tap "$(awk -v W="$W" 'BEGIN{print 0.2*W}')" "$(awk -v H="$H" 'BEGIN{print 0.2*H}')"
        echo "wait 1.5"
        # Level 3 is won at once.
        # shellcheck disable=SC2046
        tap $(item 3)
        echo "wait 1.5"
        tap "$(awk -v W="$W" 'BEGIN{print W/2}')" "$(awk -v H="$H" 'BEGIN{print 0.2*H}')"
        echo "wait 4"
        echo "shot $out-8-win.png"
        tap "$(awk -v W="$W" 'BEGIN{print 0.2*W}')" "$(awk -v H="$H" 'BEGIN{print 0.15*H}')"
        echo "wait 2"
        # Level 4 is lost at once.
        # shellcheck disable=SC2046
        tap $(item 4)
        echo "wait 1.5"
        echo "shot $out-9-goals-several.png"
        tap "$(awk -v W="$W" 'BEGIN{print W/2}')" "$(awk -v H="$H" 'BEGIN{print 0.2*H}')"
        echo "wait 4"
        echo "shot $out-10-fail.png"
        tap "$(awk -v W="$W" 'BEGIN{print 0.3*W}')" "$(awk -v H="$H" 'BEGIN{print 0.2*H}')"
        echo "wait 2"
        # Level 5's win brings up the rate prompt.
        # shellcheck disable=SC2046
        tap $(item 5)
        echo "wait 1.5"
        tap "$(awk -v W="$W" 'BEGIN{print W/2}')" "$(awk -v H="$H" 'BEGIN{print 0.2*H}')"
        echo "wait 4"
        echo "shot $out-11-rate.png"
        echo "scene"
        echo "quit"
    } >"$work/$tag.txt"
    "$game" --headless --window "${fw}x${fh}" --time 1700000000 --data-dir "$work/data-$tag" \
        --resources "$work/res" --script "$work/$tag.txt" >"$work/$tag.out" 2>"$work/$tag.err" || {
        echo "make-shots: the game failed at ${fw}x${fh}:" >&2
        tail -n 20 "$work/$tag.err" >&2
        exit 1
    }
    if grep -q '"ok":false' "$work/$tag.out"; then
        echo "make-shots: a command failed at ${fw}x${fh}:" >&2
        grep -n '"ok":false' "$work/$tag.out" >&2
        exit 1
    fi
    tail -n 2 "$work/$tag.out" | head -n 1 | grep -q '"MaskScene"' || {
        echo "make-shots: the run at ${fw}x${fh} did not end on the rate prompt:" >&2
        tail -n 3 "$work/$tag.out" >&2
        exit 1
    }
    echo "make-shots: $tag done"
}

shoot 800 1280 800x1280
shoot 1080 2340 1080x2340
shoot 1536 2048 1536x2048
