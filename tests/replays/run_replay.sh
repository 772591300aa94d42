#!/usr/bin/env bash
# Runs one replay case and compares the runner's summary line with its expect: line.
#   run_replay.sh RUNNER DATA_DIR CASE.replay          check (exit 1 on a difference)
#   run_replay.sh --print RUNNER DATA_DIR CASE.replay  print the line the case ends with
# Each run gets its own copy of the data folder and its own working folder, so files the
# game writes (profiles, carry-over, log) never leak into or out of a run.
# With REPLAY_SHOT_DIR set, the last frame is also saved there as <name>.png.
set -euo pipefail
print=0
if [ "${1:-}" = "--print" ]; then print=1; shift; fi
runner="${1:?runner}"; data="${2:?data dir}"; case_file="${3:?case file}"
name="$(basename "$case_file" .replay)"
runner="$(cd "$(dirname "$runner")" && pwd)/$(basename "$runner")"

header() {  # the value of "key:" (first occurrence), or the default
  local v
  v="$(sed -n "s/^$1:[[:space:]]*//p" "$case_file" | head -n 1)"
  echo "${v:-$2}"
}
map="$(header map '')"
interlude="$(header interlude '')"
seed="$(header seed 1)"
ticks="$(header ticks 400)"
expect="$(header expect '')"
completed="$(header completed 0)"
versus="$(header versus '')"
seats="$(header seats '')"
rounds="$(header rounds '')"
round_time="$(header round_time '')"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Other tests' runs may be writing files there meanwhile; a file that vanishes
# under the copy is one of theirs and dropped below anyway.
cp -r "$data" "$work/data" 2>/dev/null || true
# Every case plays a new player on a fresh install: drop what earlier runs of the
# game left in the shared data folder (profiles, settings, keys, progress, carry-over).
rm -f "$work/data"/gamecfg.ini.* "$work/data"/gdata.bin.* "$work/data"/configkey.ini \
  "$work/data"/current_profile "$work/data"/profiles.list
find "$work/data/maps" -type f ! -name '*.map' -delete
grep -v -E '^(map|interlude|seed|ticks|completed|expect|versus|seats|rounds|round_time):' "$case_file" >"$work/input.txt"
args=(--data "$work/data" --seed "$seed" --ticks "$ticks" --input "$work/input.txt")
[ -n "$map" ] && args+=(--map "$map")
[ -n "$interlude" ] && args+=(--interlude "$interlude")
[ "$completed" != 0 ] && args+=(--completed "$completed")
[ -n "$versus" ] && args+=(--versus "$versus")
[ -n "$seats" ] && args+=(--seats "$seats")
[ -n "$rounds" ] && args+=(--rounds "$rounds")
[ -n "$round_time" ] && args+=(--round-time "$round_time")
[ -n "${REPLAY_SHOT_DIR:-}" ] && args+=(--screenshot "$REPLAY_SHOT_DIR/$name.png")
set +e
line="$(cd "$work" && "$runner" "${args[@]}" 2>"$work/stderr")"
rc=$?
set -e
actual="$(tr ' ' '\n' <<<"$line" | grep -v -E '^(mean_tick_us|max_tick_us|startup_ms)=' | paste -sd ' ')"
if [ "$print" = 1 ]; then
  [ $rc -eq 0 ] || { echo "$name: the runner exited $rc" >&2; cat "$work/stderr" >&2; exit 1; }
  echo "$actual"
  exit 0
fi
if [ $rc -ne 0 ]; then
  echo "replay $name: the runner exited $rc"; cat "$work/stderr"; exit 1
fi
if [ -z "$expect" ]; then
  echo "replay $name: no expect: line (scripts/record_replays.sh writes it)"; echo "actual:   $actual"; exit 1
fi
if [ "$actual" != "$expect" ]; then
  echo "replay $name: the summary line differs"
  echo "expected: $expect"
  echo "actual:   $actual"
  read -r -a e <<<"$expect"; read -r -a a <<<"$actual"
  n=$(( ${#e[@]} > ${#a[@]} ? ${#e[@]} : ${#a[@]} ))
  for ((i = 0; i < n; i++)); do
    if [ "${e[i]:-}" != "${a[i]:-}" ]; then
      echo "first differing field: expected '${e[i]:-<none>}', got '${a[i]:-<none>}'"
      break
    fi
  done
  exit 1
fi
echo "replay $name: $actual"
