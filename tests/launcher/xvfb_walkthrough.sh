#!/usr/bin/env bash
# Walks through the launcher the way a new player would, on a virtual screen:
# create a profile, set options, start the game, quit, start again with the
# profile preselected, then delete one of two profiles and check the files.
# Needs xvfb (xvfb-run), xauth, xdotool and imagemagick (import).
# Usage: xvfb_walkthrough.sh BUILD_DIR [SHOT_DIR]
set -euo pipefail
# A screen of its own, on a display number nobody else holds: never the desktop
# in use, and two runs side by side do not meet.
if [ -z "${FERRODUNE_WALK_SCREEN:-}" ]; then
  exec env FERRODUNE_WALK_SCREEN=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
BUILD=$(cd "$1" && pwd)
SHOTS=${2:-$BUILD/launcher-shots}
mkdir -p "$SHOTS"
PROG=$(mktemp -d /tmp/ferrodune-walk-XXXXXX)
echo "program folder $PROG on display $DISPLAY"
cp "$BUILD/ferrodune" "$PROG/"
cp -r "$BUILD/data" "$PROG/data"
rm -f "$PROG"/data/profiles.list "$PROG"/data/current_profile "$PROG"/data/gamecfg.ini.* "$PROG"/data/gdata.bin.*

GAME_PID=""
cleanup() {
  if [ -n "$GAME_PID" ]; then kill "$GAME_PID" 2>/dev/null || true; fi
  rm -rf "$PROG"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
# Waits up to SECONDS for COMMAND to succeed: a loaded machine may be slow to
# draw a window or write a file, and a fixed sleep would guess.
wait_for() {  # wait_for SECONDS COMMAND...
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  "$@"
}
shot() { import -window root "$SHOTS/$1.png"; }
# The id of the visible window matching ARGS (xdotool search), waiting for it; fails after 20 s.
find_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible "$@" | head -1) || true
  [ -n "$id" ] || { echo "FAIL no window for: $*" >&2; return 1; }
  echo "$id"
}
window() { find_window --name "$1"; }
# SDL names its window in a way xdotool's name search misses; its class is the program's.
game_window() { find_window --class '^ferrodune$'; }
no_window() { test -z "$(xdotool search --onlyvisible --name "$1" || true)"; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.5; }
start_game() {
  cd "$PROG"
  ./ferrodune >/dev/null 2>&1 &
  GAME_PID=$!
  cd - >/dev/null
}
game_ended() { ! kill -0 "$GAME_PID" 2>/dev/null; }
wait_game_end() { wait_for 20 game_ended; }

# 1. A fresh data folder: the launcher asks for a profile at once.
start_game
window '^Profile manager$' >/dev/null
shot 01-new-profile
# A name no file may end with: the dialog says why and stays open.
xdotool type --delay 20 'Pi/lot'
xdotool key Return
sleep 0.5
shot 01-refused-name
check "a refused name keeps the dialog open" xdotool search --onlyvisible --name '^Profile manager$'
check "no profile was made of it" test ! -e "$PROG/data/profiles.list"
xdotool key ctrl+a BackSpace
xdotool type --delay 20 'Pilot'
xdotool key Return
sleep 0.5
LAUNCHER=$(window '^Ferrodune$')
shot 02-launcher
check "profiles.list holds the new profile" wait_for 5 grep -q $'^Pilot\r$' "$PROG/data/profiles.list"
check "current_profile names it in quotes" grep -q $'^name=\'Pilot\'\r$' "$PROG/data/current_profile"
check "its settings file exists" test -f "$PROG/data/gamecfg.ini.Pilot"

# 2. Options: tick full screen (the warning), choose Hard, Ok.
click "$LAUNCHER" 401 143
OPTIONS=$(window '^Options$')
click "$OPTIONS" 67 20     # "Video" tab
click "$OPTIONS" 26 49     # "Full screen"
shot 03-fullscreen-warning
xdotool key Return
sleep 0.3
click "$OPTIONS" 20 20     # "Game" tab
click "$OPTIONS" 36 91     # "Hard"
shot 04-options
click "$OPTIONS" 66 252    # "Ok"
check "options wrote fullscreen=1" wait_for 5 grep -q $'^fullscreen=1\r$' "$PROG/data/gamecfg.ini.Pilot"
check "options wrote diffictly=1" grep -q $'^diffictly=1\r$' "$PROG/data/gamecfg.ini.Pilot"
# Untick full screen again so the game runs in a window at a known place.
click "$LAUNCHER" 401 143
OPTIONS=$(window '^Options$')
click "$OPTIONS" 67 20
click "$OPTIONS" 26 49
click "$OPTIONS" 66 252

# 3. Start the game, look at it, quit from the main menu.
click "$LAUNCHER" 401 28
GAME_WIN=$(game_window)
check "the main menu comes up" wait_for 30 grep -aq "Main menu shown" "$PROG/log.txt"
sleep 1  # the menu's fade-in
shot 05-game
check "the launcher is gone once the game runs" wait_for 5 no_window '^Ferrodune$'
check "the game window is 800x600" sh -c "xdotool getwindowgeometry $GAME_WIN | grep -q 800x600"
click "$GAME_WIN" 690 528  # "Quit"
check "quitting the game ends the program" wait_game_end

# 4. Again: the profile is preselected, nothing is asked.
start_game
LAUNCHER=$(window '^Ferrodune$')
check "the launcher comes back on the next run" test -n "$LAUNCHER"
check "no new-profile dialog on the second run" no_window '^Profile manager$'
shot 06-preselected

# 5. A second profile whose name ends with the first's; both get progress files.
click "$LAUNCHER" 401 79   # "Create new profile"
window '^Profile manager$' >/dev/null
xdotool type --delay 20 'map.Pilot'
xdotool key Return
wait_for 5 grep -q $'^map.Pilot\r$' "$PROG/data/profiles.list"
for n in Pilot map.Pilot; do
  head -c 1048 /dev/zero >"$PROG/data/gdata.bin.$n"
  echo x >"$PROG/data/maps/single/Map_001.map.$n"
  echo x >"$PROG/data/maps/single/Map_002.map.$n"
done
# Select "Pilot" (the first entry) and delete it.
click "$LAUNCHER" 220 263
xdotool key Up Return
sleep 0.3
click "$LAUNCHER" 401 111  # "Delete selected"
window '^Profile manager$' >/dev/null
shot 07-confirm-delete
xdotool key Return
wait_for 5 test ! -e "$PROG/data/gamecfg.ini.Pilot" || true
shot 08-after-delete
for f in gamecfg.ini. gdata.bin. maps/single/Map_001.map. maps/single/Map_002.map.; do
  check "deleted data/${f}Pilot" test ! -e "$PROG/data/${f}Pilot"
  check "kept data/${f}map.Pilot" test -e "$PROG/data/${f}map.Pilot"
done
check "the list holds only map.Pilot" test "$(cat "$PROG/data/profiles.list")" = $'map.Pilot\r'
check "current_profile names map.Pilot" grep -q $'^name=\'map.Pilot\'\r$' "$PROG/data/current_profile"
click "$LAUNCHER" 401 257  # "Exit"
check "Exit ends the program" wait_game_end

echo "screenshots in $SHOTS"
[ "$failures" -eq 0 ]
