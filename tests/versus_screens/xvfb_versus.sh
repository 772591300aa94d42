#!/usr/bin/env bash
# Versus in the real window on a virtual X screen, driven by keys as players would:
# make a profile in the launcher, start the game, walk the main menu to Versus with
# the arrow keys, seat keyboard 1, a bot, keyboard 2 and a hard bot, start the match
# and, once the round intro is over, hold both keyboards' Right at once: both
# pilots leave their corners. Skips (77) without Xvfb, xdotool or ImageMagick.
# Usage: xvfb_versus.sh BUILD_DIR DATA_DIR [SHOT_DIR]
set -euo pipefail
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
if [ -z "${FERRODUNE_VERSUS_SCREEN:-}" ]; then
  exec env FERRODUNE_VERSUS_SCREEN=1 timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
BUILD=$(cd "$1" && pwd)
DATA=$(cd "$2" && pwd)
SHOTS=${3:-$BUILD/versus-shots}
mkdir -p "$SHOTS"
PROG=$(mktemp -d /tmp/ferrodune-versus-XXXXXX)
cp "$BUILD/ferrodune" "$PROG/"
cp -r "$DATA" "$PROG/data"
rm -f "$PROG"/data/profiles.list "$PROG"/data/current_profile "$PROG"/data/gamecfg.ini.* "$PROG"/data/gdata.bin.*
GAME_PID=""
cleanup() {
  if [ -n "$GAME_PID" ]; then kill "$GAME_PID" 2>/dev/null || true; fi
  rm -rf "$PROG"
}
trap cleanup EXIT

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
wait_for() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  "$@"
}
find_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible "$@" | head -1) || true
  [ -n "$id" ] || { echo "FAIL no window for: $*" >&2; return 1; }
  echo "$id"
}
keys() { for k in "$@"; do xdotool key "$k"; sleep 0.12; done; }
shot() { import -window "$GAME_WIN" "$SHOTS/$1.png"; }
# A pilot's start cell (column, row) as pixels of the game window's picture.
cell() { convert "$SHOTS/$1.png" -crop "48x48+$((48 * $2 - 8))+$((48 * $3 - 12))" +repage rgb:- | md5sum; }

cd "$PROG"
./ferrodune >/dev/null 2>&1 &
GAME_PID=$!
cd - >/dev/null
find_window --name '^Profile manager$' >/dev/null
xdotool type --delay 20 'Pilot'
xdotool key Return
sleep 0.5
LAUNCHER=$(find_window --name '^Ferrodune$')
xdotool mousemove --window "$LAUNCHER" 401 28 click 1  # "Start game"
GAME_WIN=$(find_window --class '^ferrodune$')
check "the main menu comes up" wait_for 30 grep -aq "Main menu shown" "$PROG/log.txt"
sleep 1
# The pointer rests off every button, so the keys decide.
xdotool mousemove --window "$GAME_WIN" 20 20
sleep 0.3
keys Down Down Down Down Return  # Training, Story, Survival, Versus
sleep 1.2
shot 01-setup
# From Start: seat 1 who (keyboard 1), on to seat 3 who: keyboard 2; seat 4 who: back to a hard bot.
keys Down Down Down Down Down Down Down Right Down Down Down Left
keys Up Up Up Up Up Up Up Up Up Up
shot 02-setup-seated
keys Return
check "Start wrote the setup into the profile" \
  wait_for 5 grep -q $'^seats=keys1,bot:normal,keys2,bot:hard\r$' "$PROG/data/gamecfg.ini.Pilot"
sleep 1.0
shot 03-intro
sleep 2.5  # the fade and the round intro
shot 04-before
xdotool keydown Right keydown d
sleep 0.5
xdotool keyup Right keyup d
sleep 0.1
shot 05-after
check "pilot 1 (keyboard 1) left its corner" test "$(cell 04-before 1 1)" != "$(cell 05-after 1 1)"
check "pilot 3 (keyboard 2) left its corner at the same time" test "$(cell 04-before 1 11)" != "$(cell 05-after 1 11)"
kill "$GAME_PID" 2>/dev/null || true
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""
echo "pictures in $SHOTS"
[ "$failures" -eq 0 ]
