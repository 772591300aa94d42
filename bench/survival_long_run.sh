#!/usr/bin/env bash
# Thirty simulated minutes of Survival (144,000 ticks) through the headless
# runner, once without drawing and once rasterizing every 10th frame: wall time,
# the speed against real time and the peak resident memory of each.
#   bench/survival_long_run.sh [BUILD_DIR] [MAP]
# MAP defaults to the replay arena whose pilot sits sealed in a bunker, so the
# run is not cut short by the pilot's death.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
map="${2:-data\\maps\\replay\\survival_bunker.map}"
ticks=144000
for every in 0 10; do
  log="$(mktemp)"
  /usr/bin/time -f "%e %M" -o "$log" "$build/ferrodune-headless" --data "$build/data" --map "$map" --seed 6 \
    --ticks "$ticks" --draw-every "$every" >/dev/null
  read -r secs kb <"$log"
  rm -f "$log"
  awk -v e="$every" -v s="$secs" -v k="$kb" -v t="$ticks" \
    'BEGIN { printf "draw-every %s: %.1f s, %.1f x real time, peak RSS %.1f MB\n", e, s, t / 80 / s, k / 1024 }'
done
