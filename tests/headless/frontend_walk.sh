#!/usr/bin/env bash
# The console, the pause menu and the options screen played as a new user would:
# scripted keys and clicks, then the log, the screen and configkey.ini are checked.
set -euo pipefail
runner="$1"
data="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The data folder is only read: the game writes into the user folder here, whose
# data/ links to the shipped files until the game writes its own.
cd "$work"
fail() { echo "$1"; exit 1; }

# Console: open it, list the commands, complete "g", set gfx_rain 7, restart in the menu.
cat > console.txt <<'IN'
5 press 41
20 text commands
30 press 28
40 text g
45 press 15
55 press 14
60 text gfx_rain 7
75 press 28
85 text restart
95 press 28
IN
"$runner" --data "$data" --user "$work" --ticks 120 --input console.txt >/dev/null
tr -d '\r' < log.txt > log.plain
for want in '> clear' '> system' '> gfx_smooth_animation' 'gfx_rain 7' 'gfx_rain is set to "1"' \
            "Error : Could't load map in main menu."; do
  grep -qxF -- "$want" log.plain || fail "log lacks: $want"
done
[[ "$(grep -cxF '> gfx_worms' log.plain)" == 2 ]] || fail "\"g\" + Tab did not list the gfx commands"

# Pause a mission with Escape, move down and up again, continue with Enter; then
# pause again and take "Exit" (Up from "Continue" wraps to it) back to the menu.
cat > pause.txt <<'IN'
60 move 700 420
80 press 1
90 press 208
95 press 200
100 press 28
120 press 1
130 press 200
140 press 28
IN
line="$("$runner" --data "$data" --user "$work" --ticks 115 --map 'data\maps\training\training_lvl_01.map' --input pause.txt)"
[[ "$line" == *"screen=Mission"* ]] || fail "not in the mission after Continue: $line"
line="$("$runner" --data "$data" --user "$work" --ticks 220 --map 'data\maps\training\training_lvl_01.map' --input pause.txt)"
[[ "$line" == *"screen=MainMenu"* ]] || fail "Exit did not lead to the main menu: $line"

# Options from the main menu: bind player 1's bomb key to B (48), Escape saves.
cat > options.txt <<'IN'
10 click 690 435
70 move 200 190
80 press 48
90 press 1
IN
rm -f data/configkey.ini
line="$("$runner" --data "$data" --user "$work" --ticks 110 --input options.txt)"
[[ "$line" == *"screen=Options"* ]] || fail "Escape left the options screen: $line"
tr -d '\r' < data/configkey.ini | awk '/^\[player1\]/{p=1;next} /^\[/{p=0} p' | grep -qx 'push_bomb=48' ||
  fail "player 1's bomb key is not 48 in configkey.ini"
echo "console, pause menu and options walks passed"
