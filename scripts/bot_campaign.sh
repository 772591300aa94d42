#!/usr/bin/env bash
# The campaign measured by play: the hard bot plays player 1 on every story map
# over a few seeds; each map's completion rate and median time to its way out go
# to docs/campaign_played.txt, and docs/campaign.md is written again with them
# beside the map checker's figures.
#   scripts/bot_campaign.sh [BUILD_DIR] [SEEDS] [TICKS] [JOBS]   (default build, 5, 12000, 2)
# Each run starts the map as a saved game reaching it would (--completed), and
# gives the bot TICKS ticks (80 a second); a run counts as won when the results
# panel opens won within them. Bounded: 39 maps x 5 seeds take a few minutes on
# two cores. The data folder is never written: every run works on a linked copy.
set -euo pipefail
build="${1:-build}" seeds="${2:-5}" ticks="${3:-12000}" jobs="${4:-2}"
root="$(cd "$(dirname "$0")/.." && pwd)"
runner="$(cd "$build" && pwd)/ferrodune-headless" mapcheck="$(cd "$build" && pwd)/tools/mapcheck/mapcheck"
data="$build/data"
if [ ! -d "$data" ]; then
  from="$(sed -n 's/^FERRODUNE_DATA_FROM:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
  [ -n "$from" ] && data="$from/data"
fi
data="$(realpath "$data")"
[ -x "$runner" ] && [ -x "$mapcheck" ] || { echo "build ferrodune-headless and mapcheck in $build first" >&2; exit 1; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT

# One run: prints "MAP WON TICKS" (TICKS: the tick the results panel opened won, else -1).
one() {
  local map=$1 seed=$2 n dir won
  n=$((10#${map#Map_}))
  dir="$work/$map.$seed"
  mkdir -p "$dir"
  (cd "$dir" && "$runner" --data "$data" --user "$dir/user" --seed "$seed" --ticks "$ticks" --draw-every 0 \
    --completed $((n - 1)) --pilot-bot hard --map "data\\maps\\single\\$map.map" --trace trace.txt \
    >/dev/null 2>&1 || true)
  won="$(grep -m1 ' panel=won' "$dir/trace.txt" 2>/dev/null | sed 's/^tick=\([0-9]*\).*/\1/' || true)"
  echo "$map ${won:--1}"
  rm -rf "$dir"
}
export -f one
export runner data work ticks
maps=()
for f in "$data"/maps/single/Map_*.map; do maps+=("$(basename "$f" .map)"); done
results="$(for m in "${maps[@]}"; do for s in $(seq 1 "$seeds"); do echo "$m $s"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'one "$0" "$1"')"

out="$root/docs/campaign_played.txt"
{
  echo "# Measured by scripts/bot_campaign.sh: the hard bot as player 1, seeds 1..$seeds, $ticks ticks a run."
  echo "# map runs won median_ticks_of_the_won_runs (-1: none won)"
  for m in "${maps[@]}"; do
    times="$(awk -v m="$m" '$1 == m && $2 >= 0 { print $2 }' <<<"$results" | sort -n)"
    won="$(grep -c . <<<"$times" || true)"
    median=-1
    [ "$won" -gt 0 ] && median="$(sed -n "$(((won + 1) / 2))p" <<<"$times")"
    echo "$m $seeds $won $median"
  done
} >"$out.tmp"
mv "$out.tmp" "$out"
"$mapcheck" --overview "$root/docs/campaign.md" --plot "$root/docs/campaign_curve.png" --played "$out" \
  --data "$data" "$root"/assets/maps/single/*.toml
grep -c ' -1$' "$out" | xargs -I{} echo "maps the bot never finished: {} of ${#maps[@]}"
