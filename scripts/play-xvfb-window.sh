# Phases 2-5 of scripts/play-xvfb.sh (sourced by it, inside its X server): the window
# resized to other shapes with every screen's buttons clicked where they are drawn, full
# screen and back, a level won by the keyboard alone, the smallest window, and a second copy
# on the same data folder saying so in a message box.
#
# The game reads automation commands on standard input (a coprocess); between commands
# nothing runs, so every click and key is sent by xdotool, then a `wait` lets the game
# take it and run on. The `buttons` reply says where the game draws each button in its
# frame; this script maps that to the window itself, the way the window shows the frame
# (scaled to fit, centred), so a click lands only if the window really draws it there.

command -v openbox >/dev/null || { echo "play-xvfb: openbox is missing (scripts/install-deps.sh)" >&2; exit 2; }
openbox >/dev/null 2>&1 &
wm_pid=$!
scripted=""
cleanup_window() {
    if [ -n "$scripted" ]; then kill "$scripted" 2>/dev/null || true; fi
    kill "$wm_pid" 2>/dev/null || true
    cleanup
}
trap cleanup_window EXIT
sleep 0.5

frame="540x864"
shots="${PLAY_XVFB_SHOTS:-}"

# Starts the game in a window on standard input; $1 names the data folder.
start_game() {
    data="$work/$1"
    hostlog="$work/$1-host.log"
    : >"$hostlog"
    coproc GAME { exec "$game" --window "$frame" --stdin --data-dir "$data" --host-log "$hostlog" 2>>"$work/game.log"; }
    scripted="$GAME_PID"
    wid=""
    for _ in $(seq 1 100); do
        wid="$(xdotool search --name "Sugar Swap" 2>/dev/null | head -n 1 || true)"
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window titled 'Sugar Swap' appeared"
    send "wait 0.1" >/dev/null
    xdotool windowactivate --sync "$wid" 2>/dev/null || true
}

stop_game() {
    send "quit" >/dev/null || true
    wait "$scripted" 2>/dev/null || true
    scripted=""
}

# One command to the game, its reply on standard output.
send() {
    local reply=""
    echo "$1" >&"${GAME[1]}" || fail "the game went away before '$1'"
    read -r -t 120 reply <&"${GAME[0]}" || fail "no reply to '$1'"
    echo "$reply"
}

field() { python3 -c 'import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }

# The window's own size.
window_size() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'; }

# The centre of button $1 on screen, in window pixels: the frame's pixels scaled to fit
# the window and centred in it.
button_at() {
    local reply size
    reply="$(send buttons)"
    size="$(window_size)"
    python3 - "$reply" "$1" "$frame" $size <<'PY'
import json, sys
reply, name, frame, ww, wh = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
fw, fh = (float(v) for v in frame.split("x"))
scale = min(ww / fw, wh / fh)
ox, oy = (ww - fw * scale) / 2, (wh - fh * scale) / 2
for b in json.loads(reply)["buttons"]:
    if b["name"] == name:
        l, t, w, h = b["box"]
        print("%d %d" % (round(ox + (l + w / 2) * scale), round(oy + (t + h / 2) * scale)))
        break
PY
}

click() {
    local at
    at="$(button_at "$1")"
    [ -n "$at" ] || fail "no button '$1' on $(field "$(send scene)" layer) (buttons: $(send buttons))"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" $at
    settle
    xdotool mousedown 1
    settle
    xdotool mouseup 1
    settle
    send "wait ${2:-1}" >/dev/null
}

key() {
    xdotool windowactivate --sync "$wid" 2>/dev/null || true
    xdotool key --clearmodifiers "$1"
    settle
    send "wait ${2:-0.1}" >/dev/null
}

# The game's frames run at virtual time, far faster than the X server and the window
# manager: a little real time lets what xdotool sent arrive first.
settle() {
    sleep 0.05
    send "wait 0.034" >/dev/null
}

# Waits (in real time, up to 5 s) until the window is $1 x $2, letting the game run.
window_becomes() {
    for _ in $(seq 1 50); do
        [ "$(window_size)" = "$1 $2" ] && { send "wait 0.2" >/dev/null; return 0; }
        sleep 0.1
        send "wait 0.034" >/dev/null
    done
    return 1
}

expect_layer() {
    local got
    got="$(field "$(send scene)" layer)"
    [ "$got" = "$1" ] || fail "$2: expected $1 on screen, got $got"
}

expect_host() {
    grep -q -- "$1" "$hostlog" || fail "$2: no host message $1"
}

host_lines() { wc -l <"$hostlog"; }

# Tab until the keyboard focus is on button $1.
focus_on() {
    for _ in $(seq 1 12); do
        key Tab
        python3 - "$(send buttons)" "$1" <<'PY' && return 0
import json, sys
reply = json.loads(sys.argv[1])
sys.exit(0 if reply["focused"] is not None and reply["buttons"][reply["focused"]]["name"] == sys.argv[2] else 1)
PY
    done
    fail "keyboard: Tab never reached the button $1"
}

shot() {
    [ -n "$shots" ] || return 0
    command -v import >/dev/null || fail "screenshots need imagemagick's import"
    send "wait 0.1" >/dev/null
    import -window "$wid" "$shots/$1.png"
}

# Every screen's buttons, clicked at their drawn places, in a window of W x H ($1 x $2).
every_screen() {
    local w="$1" h="$2" name="$1x$2" before music
    start_game "shape-$name"
    send "wait 3" >/dev/null
    xdotool windowsize "$wid" "$w" "$h"
    window_becomes "$w" "$h" || fail "the window did not take $w x $h (it is $(window_size))"
    expect_layer MainMenuLayer "$name"
    shot "$name-1-menu"

    # The menu's side buttons each ask the host; the music button turns the music off and on.
    for button in rate more rank; do
        before="$(host_lines)"
        click "$button" 0.3
        [ "$(host_lines)" -gt "$before" ] || fail "$name: the menu's $button button did nothing"
    done
    click music_on 0.3
    music="$(field "$(send "getint KEY_MUSIC")" value)"
    [ "$music" = "0" ] || fail "$name: the music button did not turn the music off"
    click music_off 0.3
    [ "$(field "$(send "getint KEY_MUSIC")" value)" = "1" ] || fail "$name: the music button did not turn it on again"

    click play
    expect_layer SelectWorldScene "$name: the menu's play button"
    shot "$name-2-worlds"
    click previous
    expect_layer MainMenuLayer "$name: the worlds' back button"
    click play
    click world1
    expect_layer StageScene "$name: world 1"
    shot "$name-3-levels"

    # The wheel scrolls the list: level 1 moves up, and comes back.
    local top scrolled
    top="$(button_at level1)"
    xdotool mousemove --window "$wid" $(button_at level2)
    xdotool click 5
    settle
    send "wait 0.3" >/dev/null
    scrolled="$(button_at level1)"
    [ "$scrolled" != "$top" ] || fail "$name: the mouse wheel did not scroll the level list"
    xdotool click 4
    settle
    send "wait 0.3" >/dev/null
    [ "$(button_at level1)" = "$top" ] || fail "$name: the wheel did not scroll the list back"

    click previous
    expect_layer SelectWorldScene "$name: the level list's back button"
    click world1
    click level1
    expect_host '"page":"GoalsPage"' "$name: level 1 on the list"
    shot "$name-4-goals"
    click play 1.5
    expect_layer PlayGameLayer "$name: the goals page's play button"
    send "quiet" >/dev/null
    shot "$name-5-board"
    click pause
    expect_layer PauseScene "$name: the board's pause button"
    shot "$name-6-pause"
    click resume
    expect_layer PlayGameLayer "$name: the pause overlay's resume button"
    click pause
    click retry 1.5
    expect_layer PlayGameLayer "$name: the pause overlay's retry button"
    send "quiet" >/dev/null
    click pause
    click level_list
    expect_layer StageScene "$name: the pause overlay's level list button"
    click previous
    click previous
    expect_layer MainMenuLayer "$name: back to the menu"
    stop_game
    echo "play-xvfb: OK: at $w x $h every screen's buttons work where they are drawn"
}

every_screen 1000 700
every_screen 500 1200

# --- full screen, remembered, and Ctrl+Q -----------------------------------------------
start_game fullscreen
send "wait 3" >/dev/null
key F11 0.5
read -r fw fh < <(xdotool getdisplaygeometry)
window_becomes "$fw" "$fh" || fail "F11 did not fill the $fw x $fh screen (the window is $(window_size))"
shot "fullscreen-menu"
click play
expect_layer SelectWorldScene "full screen: the menu's play button"
stop_game
# The next run starts full screen, F11 leaves it, Alt+Enter goes back.
start_game fullscreen
send "wait 1" >/dev/null
window_becomes "$fw" "$fh" || fail "full screen was not kept for the next run"
key F11 0.5
window_becomes ${frame/x/ } || fail "F11 did not bring the window back to $frame (it is $(window_size))"
shot "fullscreen-back"
key alt+Return 0.5
window_becomes "$fw" "$fh" || fail "Alt+Enter did not go full screen"
key F11 0.5
stop_game
# Ctrl+Q ends a game in real time as the close button does, with exit status 0.
"$game" --window "$frame" --data-dir "$work/fullscreen" --host-log "$work/quit-host.log" 2>>"$work/game.log" &
scripted=$!
for _ in $(seq 1 100); do
    wid="$(xdotool search --name "Sugar Swap" 2>/dev/null | head -n 1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "no window for the Ctrl+Q run"
sleep 1
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 1 50); do kill -0 "$scripted" 2>/dev/null || break; sleep 0.1; done
kill -0 "$scripted" 2>/dev/null && fail "Ctrl+Q did not quit"
wait "$scripted" || fail "the game quit by Ctrl+Q with a failure status"
scripted=""
echo "play-xvfb: OK: F11 and Alt+Enter toggle full screen, kept for the next run; Ctrl+Q quits"

# --- a level won by the keyboard alone ---------------------------------------------------
start_game keyboard
send "wait 3" >/dev/null
focus_on play
shot "keys-1-menu-focus"
key Return 1
expect_layer SelectWorldScene "keyboard: Enter on the menu's play button"
focus_on world1
key Return 1
expect_layer StageScene "keyboard: Enter on world 1"
key Next 0.3
key Home 0.3
focus_on level1
shot "keys-2-levels-focus"
key Return 1
expect_host '"page":"GoalsPage"' "keyboard: Enter on level 1"
focus_on play
key Return 1.5
expect_layer PlayGameLayer "keyboard: Enter on the goals page's play button"
send "quiet" >/dev/null

# Each turn the bot's choice of swap, made by the arrow keys and Enter.
for turn in $(seq 1 40); do
    [ "$(field "$(send state)" gameOver)" = "True" ] && break
    swap="$(field "$(send hint)" swap)"
    [ "$swap" = "None" ] && { send "quiet" >/dev/null; continue; }
    read -r r1 c1 r2 c2 < <(tr -d '[],' <<<"$swap")
    for target in "$r1 $c1" "$r2 $c2"; do
        read -r tr tc <<<"$target"
        for _ in $(seq 1 30); do
            cursor="$(send cursor)"
            [ "$(field "$cursor" shown)" = "True" ] || { key Up; continue; }
            row="$(field "$cursor" row)"
            column="$(field "$cursor" column)"
            if [ "$row" -lt "$tr" ]; then key Up
            elif [ "$row" -gt "$tr" ]; then key Down
            elif [ "$column" -lt "$tc" ]; then key Right
            elif [ "$column" -gt "$tc" ]; then key Left
            else break; fi
        done
        [ "$turn" = 1 ] && [ "$target" = "$r1 $c1" ] && shot "keys-3-board-cursor"
        key Return 0.1
    done
    send "quiet" >/dev/null
done
send "wait 2" >/dev/null
expect_layer GameResultScene "keyboard: the level's end"
expect_host '"method":"finishLevel"' "keyboard: the level was not won"
expect_host '"page":"FinishPage"' "keyboard: no win page"
shot "keys-4-won"
# The win page in a landscape window: its rate and retry buttons by the mouse.
xdotool windowsize "$wid" 1000 700
window_becomes 1000 700 || fail "the window did not take 1000 x 700 on the win page"
before="$(host_lines)"
click rate 0.3
[ "$(host_lines)" -gt "$before" ] || fail "the win page's rate button did nothing at 1000 x 700"
shot "1000x700-7-won"
click retry 1.5
expect_host '"onPageEnd","params":{"page":"FinishPage"}' "the win page's retry button at 1000 x 700"
stop_game
echo "play-xvfb: OK: level 1-1 won by the keyboard alone"

# --- the smallest window, and a second copy started as from the menu ---------------------
start_game "single"
send "wait 1" >/dev/null
xdotool windowsize "$wid" 200 300
sleep 0.5
send "wait 0.2" >/dev/null
read -r small_w small_h <<<"$(window_size)"
[ "$small_w" -ge 360 ] && [ "$small_h" -ge 640 ] || fail "the window shrank to $small_w x $small_h, below its 360 x 640 minimum"
shot "minimum-360x640"
# A second copy on the same data folder, as the menu starts it (no terminal to read): it
# says so in a message box and, once the box is closed, exits with code 1.
"$game" --data-dir "$work/single" >"$work/second.out" 2>"$work/second.err" </dev/null &
second=$!
box=""
for _ in $(seq 1 100); do
    # (xdotool's search skips a window without a class, as SDL's message box is)
    box="$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Sugar Swap": .*/\1/p' |
           while read -r id; do [ "$((id))" != "$wid" ] && echo "$((id))"; done | head -n 1 || true)"
    [ -n "$box" ] && break
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
done
[ -n "$box" ] || fail "a second copy showed no message box ($(cat "$work/second.err"))"
kill -0 "$second" 2>/dev/null || fail "the second copy did not wait for its message box to be closed"
if [ -n "$shots" ]; then sleep 0.3; import -window "$box" "$shots/second-copy-message.png"; fi
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return
for _ in $(seq 1 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$second" 2>/dev/null; then kill "$second"; fail "the message box did not close on Enter"; fi
status=0
wait "$second" || status=$?
[ "$status" = 1 ] || fail "the second copy exited with $status, not 1"
grep -q "another copy of the game is using the data folder" "$work/second.err" || fail "the second copy's error line is missing"
stop_game
echo "play-xvfb: OK: the window keeps its 360 x 640 minimum; a second copy says so in a message box"
