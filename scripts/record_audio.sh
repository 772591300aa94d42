#!/usr/bin/env bash
# Records what a player would hear: 20 s of a training mission (music, the
# lay and explosion of bombs, walking) through OpenAL Soft's file backend into
# a WAV, with no sound card, then prints its peak and RMS per channel.
#   scripts/record_audio.sh [BUILD_DIR] [OUT.wav] [SECONDS]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
OUT="${2:-$BUILD/mission_audio.wav}"
SECONDS_TO_RECORD="${3:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The game writes profiles and settings into its data folder: use a copy.
cp -r "$BUILD/data" "$work/data"
ticks=$((SECONDS_TO_RECORD * 80))
# Walk about and lay a bomb now and then; each goes off about 2.6 s later.
{
  for t in 80 400 720 1040 1360; do
    echo "$t press 57"
    echo "$((t + 10)) down 205"
    echo "$((t + 60)) up 205"
    echo "$((t + 70)) down 208"
    echo "$((t + 110)) up 208"
  done
} > "$work/input.txt"
"$BUILD/ferrodune-headless" --data "$work/data" --map 'data\maps\training\training_lvl_01.map' \
  --ticks "$ticks" --input "$work/input.txt" --record-audio "$OUT" > "$work/summary.txt"
rm -f "$OUT.alsoft.conf"
"$BUILD/tools/audiostat/audiostat" "$OUT"
