#!/usr/bin/env bash
# A mission frame with a blast in it, drawn by each build of the rasterizer's
# inner loops this CPU runs: the pictures must be the same to the byte. The data
# folder is only read: each run writes into a user folder of its own.
set -euo pipefail
runner="$1"
data="$2"
input="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for spans in portable avx2 avx512; do
  FERRODUNE_RASTER_SPANS="$spans" "$runner" --data "$data" --user "$work/user-$spans" --map 'data\maps\training\training_lvl_01.map' \
    --input "$input" --ticks 345 --screenshot "$work/$spans.png" > "$work/$spans.txt"
  grep -q "screen=Mission" "$work/$spans.txt" || { echo "$spans: not in the mission"; cat "$work/$spans.txt"; exit 1; }
  grep -q "blasts=[1-9]" "$work/$spans.txt" || { echo "$spans: no blast on screen"; cat "$work/$spans.txt"; exit 1; }
done
cmp "$work/portable.png" "$work/avx2.png"
cmp "$work/portable.png" "$work/avx512.png"
echo "the same picture from every build"
