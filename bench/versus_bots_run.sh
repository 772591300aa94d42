#!/usr/bin/env bash
# A four-bot versus match through the headless runner without drawing: 20,000
# ticks (over four minutes of play, through sudden death and several rounds),
# timed by the clock on the wall and by the processor time the run used, each
# as a speed against real time (80 ticks a second). On a busy machine the
# processor time is the fair figure.
#   bench/versus_bots_run.sh [BUILD_DIR] [ARENA]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
arena="${2:-crossroads}"
data="$build/data"
from="$(sed -n 's/^FERRODUNE_DATA_FROM:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
[ -d "$data" ] || data="$from/data"
ticks=20000
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
/usr/bin/time -f "%e %U" -o "$work/time" "$build/ferrodune-headless" --data "$data" --user "$work/user" \
  --versus "$arena" --seats bot:hard,bot:normal,bot:easy,bot:hard --rounds 9 --round-time 60 --seed 5 \
  --ticks "$ticks" --draw-every 0 | grep -o 'versus=[^ ]*'
read -r wall cpu <"$work/time"
awk -v w="$wall" -v c="$cpu" -v t="$ticks" 'BEGIN {
  printf "%d ticks: %.2f s on the wall (%.0f x real time), %.2f s of processor (%.0f x real time)\n",
    t, w, t / 80 / w, c, t / 80 / (c > 0 ? c : 0.01) }'
