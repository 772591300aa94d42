#!/usr/bin/env bash
# The record-split script rewrites the old names of a fixture to the grouped ones,
# leaves look-alikes alone, and changes nothing when run a second time.
set -euo pipefail
script="$1" fixtures="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixtures/before.txt" "$work/sample.cpp"
"$script" "$work/sample.cpp"
diff -u "$fixtures/after.txt" "$work/sample.cpp"
"$script" "$work"
diff -u "$fixtures/after.txt" "$work/sample.cpp"
echo "split_game_record: rewrites once, then changes nothing"
