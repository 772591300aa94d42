#!/usr/bin/env bash
# The main menu for 400 ticks: a summary line and an 800x600 PNG of the frame.
# The data folder is only read: the game writes into a user folder of its own.
set -euo pipefail
runner="$1"
data="$2"
out="$3/menu.png"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rm -f "$out"
line="$(cd "$work" && "$runner" --data "$data" --user "$work/user" --ticks 400 --screenshot "$out")"
echo "$line"
[[ "$line" == *"ticks=400 "* ]] || { echo "ran the wrong number of ticks"; exit 1; }
[[ "$line" == *"screen=MainMenu"* ]] || { echo "not in the main menu"; exit 1; }
# PNG signature, then the IHDR width and height.
head -c 24 "$out" | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a0000000d494844520000032000000258$' ||
  { echo "not an 800x600 PNG"; exit 1; }
