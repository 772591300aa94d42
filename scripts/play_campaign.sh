#!/usr/bin/env bash
# The whole Story, headless, in one run: the game starts at the main menu, a
# new profile clicks Story, skips the flight to Mars with F1, and then on every
# map wins with the console's win_map and presses Next mission on the results
# panel: through the canyon run after Map_021, into the final scene after the
# last map. The run's trace (--trace, a line per change of screen, map or
# panel) is checked step by step: each map started unlocked (its predecessor
# is marked completed on disk), its panel led where the chain goes, the rank
# in the progress file on disk rose on the rank maps, and the next map started.
#
#   scripts/play_campaign.sh [--full] [--until N] [--placeholders MAPC PLACEHOLDER.toml] HEADLESS DATA_DIR
#
# Without --full the run goes as far as the shipped maps reach and passes when
# the chain ends only because its next map does not exist yet; with --full it
# must reach the final scene. --placeholders puts a compiled placeholder in
# place of every story map Map_001..Map_039, so the whole chain runs whatever
# maps exist: a test of the run itself, the minigames and the final scene.
# --until N stops after Map_N (a short chain, for the sanitizer build).
# The data folder is never written: the run works on a linked copy.
set -euo pipefail

full=0 mapc="" placeholder="" until=""
while [ $# -gt 0 ]; do
  case "$1" in
    --full) full=1; shift ;;
    --until) until="$((10#$2))"; shift 2 ;;
    --placeholders) mapc="$2" placeholder="$3"; shift 3 ;;
    *) break ;;
  esac
done
headless="${1:?usage: play_campaign.sh [--full] [--placeholders MAPC PLACEHOLDER.toml] HEADLESS DATA_DIR}"
data="$(realpath "${2:?data folder}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Links to the shipped files; every file the game writes replaces its link.
cp -rs "$data" "$work/data"
singles="$work/data/maps/single"
profile="campaign"
last=39

number() { printf '%03d' "$((10#$1))"; }
map_file() { echo "Map_$(number "$1").map"; }
# The story's rank maps and the rank each raises.
rank_of() {
  case "$(number "$1")" in
    001) echo 1 ;; 005) echo 2 ;; 012) echo 3 ;; 021) echo 4 ;;
    025) echo 5 ;; 030) echo 6 ;; 035) echo 7 ;; 039) echo 8 ;; *) echo 0 ;;
  esac
}
exists() { [ -n "$(find "$singles" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)" ]; }

if [ -n "$mapc" ]; then
  find "$singles" -maxdepth 1 -iname 'map_0*.map' -delete
  for n in $(seq 1 "$last"); do
    case "$n" in
      21) out="goto_minigame2" ;;
      "$last") out="end_game" ;;
      *) out="goto '$(map_file $((n + 1)))'" ;;
    esac
    sed -e "s/MAP_NUMBER/$(number "$n")/" -e "s/WAY_OUT/$out/" "$placeholder" >"$work/placeholder.toml"
    "$mapc" compile "$work/placeholder.toml" "$singles/$(map_file "$n")"
  done
fi

fail() { echo "play_campaign: $*" >&2; [ -f "$work/trace" ] && sed 's/^/    /' "$work/trace" >&2; exit 1; }
# The first trace line at or after line $2 that holds every word of $3 (any case); its number on stdout.
find_line() {
  awk -v from="$2" -v want="$3" 'NR >= from { n = split(tolower(want), w, " "); ok = 1
    for (i = 1; i <= n; ++i) if (index(" " tolower($0) " ", " " w[i] " ") == 0) ok = 0
    if (ok) { print NR; exit } }' "$1"
}
field() { sed -n "${2}p" "$1" | tr ' ' '\n' | sed -n "s/^$3=//p"; }

# The chain the shipped maps form: Map_001 on, until a map's next one is missing.
next_of() {
  if [ "$1" -eq 21 ]; then echo "__minigame2"; elif [ "$1" -eq "$last" ]; then echo "final"; else map_file $(($1 + 1)); fi
}
exists "$(map_file 1)" || fail "$(map_file 1) does not exist"
end=1
while [ "$end" -lt "$last" ]; do
  following="$(map_file $((end + 1)))"
  exists "$following" || break
  end=$((end + 1))
done
[ -n "$until" ] && [ "$end" -gt "$until" ] && end="$until"
if [ "$end" -lt "$last" ] && [ "$full" -eq 1 ]; then
  fail "the chain ends at $(map_file "$end"): $(map_file $((end + 1))) does not exist"
fi

# The input: Story at tick 10, F1 skips the flight, then per map the console
# (open, type, Enter, close) and Next mission, or the button to the final
# scene on the last map. A map starts about 42 ticks after Next mission (two fades);
# the canyon run takes 5000 ticks more.
{
  echo "10 click 690 340"
  echo "80 press 59"
  t=250
  for n in $(seq 1 "$end"); do
    echo "$t press 41"
    echo "$((t + 3)) text win_map"
    echo "$((t + 12)) press 28"
    echo "$((t + 15)) press 41"
    if [ "$(next_of "$n")" = "final" ]; then
      # A new rank's award holds the panel for 200 ticks; a click then ends it, the next one leaves.
      echo "$((t + 240)) click 250 495"
      echo "$((t + 270)) click 250 495"
    else
      echo "$((t + 40)) press 28"
    fi
    t=$((t + 200))
    [ "$(next_of "$n")" = "__minigame2" ] && t=$((t + 5100))
  done
} >"$work/input"
ticks=$((t + 400))
"$headless" --data "$work/data" --profile "$profile" --ticks "$ticks" --input "$work/input" \
  --trace "$work/trace" >"$work/summary" 2>"$work/stderr" || fail "the headless run failed: $(cat "$work/stderr")"

rank=0
at=1
for n in $(seq 1 "$end"); do
  here="$(map_file "$n")" next="$(next_of "$n")"
  at="$(find_line "$work/trace" "$at" "screen=Mission map=$here")"
  [ -n "$at" ] || fail "$here did not start"
  [ "$n" -eq 1 ] || [ "$(field "$work/trace" "$at" unlocked)" = 1 ] ||
    fail "$here started locked: $(map_file $((n - 1))) is not marked completed on disk"
  won="$(find_line "$work/trace" "$at" "map=$here panel=won")"
  [ -n "$won" ] || fail "$here: win_map opened no results panel"
  if [ "$n" -eq "$end" ] && [ "$n" -lt "$last" ] && [ "$n" != "$until" ]; then
    # The chain ends here for now: its way out may lead anywhere until the next map exists.
    echo "play_campaign: $here won; the shipped chain ends here ($(map_file $((n + 1))) is not written yet)"
    exit 0
  fi
  [ "$(field "$work/trace" "$won" next | tr 'A-Z' 'a-z')" = "$(echo "$next" | tr 'A-Z' 'a-z')" ] ||
    fail "$here: the panel leads to $(field "$work/trace" "$won" next), the chain to $next"

  raised="$(rank_of "$n")"
  saved="$(field "$work/trace" "$won" saved_rank)"
  if [ "$raised" -gt "$rank" ]; then
    [ "$saved" = "$raised" ] || fail "$here should raise the saved rank to $raised, the progress file holds $saved"
    rank="$raised"
  elif [ "$saved" != "$rank" ] && ! { [ "$rank" -eq 0 ] && [ "$saved" = -1 ]; }; then
    fail "$here: the saved rank is $saved, expected $rank"
  fi
  at="$won"
  if [ "$n" = "$until" ]; then
    echo "play_campaign: $here won, rank $rank saved; stopped here as asked"
    exit 0
  fi

  case "$next" in
    final)
      [ -n "$(find_line "$work/trace" "$won" "screen=FinalScene")" ] || fail "$here: the final scene did not start"
      echo "play_campaign: reached the final scene after $here; rank $rank saved"
      exit 0 ;;
    __minigame2)
      at="$(find_line "$work/trace" "$won" "screen=Minigame2")"
      [ -n "$at" ] || fail "$here: the canyon run did not start" ;;
  esac
  echo "play_campaign: $here won, rank $rank saved"
done
