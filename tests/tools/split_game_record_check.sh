#!/usr/bin/env bash
# The record-split script rewrites the old names of a fixture to the grouped ones,
# leaves look-alikes alone, and changes nothing (not even the file's time) when run a second time.
set -euo pipefail
script="$1" fixtures="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixtures/before.txt" "$work/sample.cpp"
"$script" "$work/sample.cpp"
diff -u "$fixtures/after.txt" "$work/sample.cpp"
touch -d '2000-01-01 00:00' "$work/sample.cpp"
"$script" "$work"
diff -u "$fixtures/after.txt" "$work/sample.cpp"
# Untouched when nothing changed, so a build stays warm.
[[ $(stat -c %Y "$work/sample.cpp") == $(date -d '2000-01-01 00:00' +%s) ]] || { echo "rewrote an unchanged file"; exit 1; }
echo "split_game_record: rewrites once, then changes nothing"
