#!/usr/bin/env bash
# Bot strength by play: seeded bot-against-bot matches on the versus arenas.
#   scripts/versus_strength.sh [BUILD_DIR] [MATCHES] [JOBS]   (default build, 200, 1)
# Half the matches put hard against easy, half normal against easy, the seats
# swapped every other match; prints each side's match wins, the hard bot's
# self-kills against its deaths, and any match still running when its ticks
# ran out (sudden death ends every round, so there should be none).
# A build that reads another build's data (FERRODUNE_DATA_FROM) is followed there.
set -euo pipefail
build="${1:-build}" matches="${2:-200}" jobs="${3:-1}"
runner="$(cd "$build" && pwd)/ferrodune-headless" data="$build/data"
if [ ! -d "$data" ]; then
  from="$(sed -n 's/^FERRODUNE_DATA_FROM:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
  [ -n "$from" ] && data="$from/data"
fi
arenas=()
for f in "$data"/maps/versus/*.map; do [ -e "$f" ] && arenas+=("$(basename "$f" .map)"); done
[ ${#arenas[@]} -gt 0 ] || { echo "no arenas in $data/maps/versus" >&2; exit 1; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/data"

# One match: prints "STRONG WINNER STRONG_SEAT SELF_KILLS DEATHS" (the last two of the strong seat).
one() {
  local n=$1 strong swap arena seats line v winner selfs deaths seat
  strong=$([ $((n % 2)) -eq 0 ] && echo hard || echo normal)
  swap=$(((n / 2) % 2))
  arena="${arenas[$(((n / 4) % ${#arenas[@]}))]}"
  seats=$([ $swap -eq 0 ] && echo "bot:$strong,bot:easy" || echo "bot:easy,bot:$strong")
  line="$(cd "$work" && "$runner" --data data --seed $((n + 1)) --versus "$arena" --seats "$seats" \
    --rounds 3 --round-time 60 --ticks 60000 2>/dev/null || true)"
  v="$(grep -o 'versus=[^ ]*' <<<"$line" | cut -d= -f2 || true)"
  IFS=, read -r _ _ winner _ selfs deaths <<<"$v"
  seat=$([ $swap -eq 0 ] && echo 1 || echo 2)
  echo "$strong ${winner:-0} $seat $(cut -d- -f"$seat" <<<"${selfs:-0}") $(cut -d- -f"$seat" <<<"${deaths:-0}")"
}
export -f one
export runner work
export arenas_list="${arenas[*]}"
results="$(seq 0 $((matches - 1)) | xargs -P "$jobs" -I{} bash -c 'arenas=($arenas_list); one {}')"

declare -A won=() played=()
hard_self=0 hard_deaths=0 unfinished=0
while read -r strong winner seat selfs deaths; do
  played[$strong]=$((${played[$strong]:-0} + 1))
  if [ "$winner" = 0 ]; then unfinished=$((unfinished + 1)); continue; fi
  [ "$winner" = "$seat" ] && won[$strong]=$((${won[$strong]:-0} + 1))
  if [ "$strong" = hard ]; then
    hard_self=$((hard_self + selfs))
    hard_deaths=$((hard_deaths + deaths))
  fi
done <<<"$results"
for s in hard normal; do
  echo "$s beats easy: ${won[$s]:-0} of ${played[$s]:-0} matches"
done
echo "hard self-kills: $hard_self of $hard_deaths deaths"
echo "unfinished matches: $unfinished"
