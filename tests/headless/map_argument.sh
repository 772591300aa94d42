#!/usr/bin/env bash
# --map takes the game's form or a real path to a file inside the data folder;
# anything else, or a map the game refuses, is an error on stderr and a non-zero exit.
set -uo pipefail
runner="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
cp -r "$2" "$work/data"  # a real copy: the paths under test must lie inside it
cd "$work"
fail=0
run() {  # run ARGS...: stdout without timings in $out, stderr in $err, exit code in $rc
  # Each run a new player: what the last one wrote (profile, settings, keys) would change the line.
  rm -f "$work/data"/gamecfg.ini.* "$work/data"/gdata.bin.* "$work/data"/configkey.ini \
    "$work/data"/current_profile "$work/data"/profiles.list
  out="$("$runner" --data "$work/data" --ticks 60 "$@" 2>"$work/err" | tr ' ' '\n' |
    grep -v -E '^(mean_tick_us|max_tick_us|startup_ms)=' | paste -sd ' ')"
  rc=${PIPESTATUS[0]}
  err="$(cat "$work/err")"
}
accepts() {  # label ARGS...: starts the mission, with the same line as the game form
  local label="$1"; shift
  run "$@"
  if [ "$rc" -ne 0 ] || [ "$out" != "$reference" ]; then
    echo "FAIL $label: exit $rc"; echo "  expected: $reference"; echo "  actual:   $out"; echo "  stderr: $err"; fail=1; return 1
  else
    echo "ok   $label"
  fi
}
refuses() {  # label WORDS ARGS...: a non-zero exit and an error on stderr naming WORDS
  local label="$1" words="$2"; shift 2
  run "$@"
  if [ "$rc" -eq 0 ] || ! grep -q -- "$words" <<<"$err"; then
    echo "FAIL $label: exit $rc, stderr: $err (wanted '$words')"; fail=1
  else
    echo "ok   $label: $err"
  fi
}

run --map 'data\maps\training\training_lvl_01.map'
reference="$out"
grep -q 'screen=Mission' <<<"$reference" || { echo "FAIL the game form did not start the mission: $reference $err"; exit 1; }
echo "ok   game form: $reference"
accepts "absolute path" --map "$work/data/maps/training/training_lvl_01.map"
accepts "relative path" --map data/maps/training/training_lvl_01.map
(cd "$work/data/maps" && accepts "relative path from inside the data folder" --map ./training/../training/training_lvl_01.map) || fail=1

cp "$work/data/maps/training/training_lvl_01.map" "$work/outside.map"
refuses "a file outside the data folder" "not inside the data folder" --map "$work/outside.map"
refuses "a path climbing out through data/.." "not inside the data folder" --map "$work/data/../outside.map"
refuses "a game path climbing out" "inside the data folder" --map 'data\..\outside.map'
refuses "a game path not under data" "must start with data" --map 'maps\training\training_lvl_01.map'
refuses "a missing file" "No such file" --map "$work/data/maps/training/nothing.map"
refuses "a missing file in the game form" "no such map file" --map 'data\maps\training\nothing.map'
refuses "a folder" "no such map file" --map "$work/data/maps/training"
if [ "$(id -u)" != 0 ]; then
  cp "$work/data/maps/training/training_lvl_01.map" "$work/data/maps/locked.map"
  chmod 000 "$work/data/maps/locked.map"
  refuses "an unreadable file" "cannot read" --map "$work/data/maps/locked.map"
fi
head -c 300 /dev/urandom >"$work/data/maps/damaged.map"
refuses "a damaged map" "did not start: Invalid or damaged map" --map "$work/data/maps/damaged.map"
refuses "a story mission still locked" "did not start: You cannot play this map" --map 'data\maps\single\Map_002.map'
exit $fail
