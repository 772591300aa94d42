#!/usr/bin/env bash
# The same play in a real window on a virtual X screen: create a profile in the
# launcher, start the game, click Training, walk, load the blast lab from the
# console, lay a bomb and step out of its cross. The build compiles the lab
# map with the replays.   tests/arsenal/play/run_window.sh BUILD_DIR [SHOT_DIR]
# Needs xvfb, xdotool, xwd and ImageMagick's convert.
set -uo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
SHOTS="${2:-$BUILD/play_shots}"
mkdir -p "$SHOTS"
cd "$BUILD"
DISP=":93"
Xvfb "$DISP" -screen 0 1024x768x24 >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
export DISPLAY="$DISP"
sleep 1
rm -f log.txt
./ferrodune > /dev/null 2>&1 &
PID=$!
WIN=""
for _ in $(seq 100); do WIN="$(xdotool search --pid "$PID" 2>/dev/null | tail -1 || true)"; [ -n "$WIN" ] && break; sleep 0.1; done
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$WIN")"
# A new user names a profile first; the launcher sits centred on the 1024x768 screen.
xdotool type --delay 40 'pilot'; xdotool key Return; sleep 1
xdotool mousemove 680 268 click 1
for _ in $(seq 100); do grep -aq "Main menu shown" log.txt 2>/dev/null && break; sleep 0.1; done
sleep 1
GW="$(xdotool search --pid "$PID" --name Ferrodune 2>/dev/null | tail -1)"
eval "$(xdotool getwindowgeometry --shell "$GW")"
echo "game window $GW at $X,$Y ${WIDTH}x$HEIGHT"
shot() { xwd -root -silent | convert xwd:- -crop 800x600+$X+$Y +repage "$SHOTS/window_$1.png"; }
shot menu
# Training, as a new player would click it
xdotool mousemove $((X + 690)) $((Y + 293)) click 1
sleep 2
shot training_start
xdotool keydown Right; sleep 2.5; xdotool keyup Right
shot training_walk
# The console: load the blast lab with its bonuses
xdotool key grave; sleep 0.8
xdotool type --delay 30 'map2 data\maps\replay\blast_lab.map'
xdotool key Return; sleep 0.5
sleep 2.5
shot lab_start
xdotool keydown Right; sleep 1.33; xdotool keyup Right
xdotool key space; sleep 0.1
xdotool keydown Left; sleep 0.4; xdotool keyup Left
xdotool keydown Down; sleep 1.2; xdotool keyup Down
shot lab_bomb
sleep 1.4
shot lab_blast
kill "$PID"; wait "$PID" 2>/dev/null
grep -a "Error\|die" log.txt | head
