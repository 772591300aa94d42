#!/usr/bin/env bash
# The same seed and the same input must end in the same state.
# Each run plays on its own copy of the data folder: other tests write profiles
# and settings into the shared one while this runs.
set -euo pipefail
runner="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
script="$2"
data="$(dirname "$runner")/data"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {
  rm -rf "$work/data" && cp -r "$data" "$work/data" 2>/dev/null || true
  rm -f "$work/data"/gamecfg.ini.* "$work/data"/gdata.bin.* "$work/data"/configkey.ini \
    "$work/data"/current_profile "$work/data"/profiles.list
  (cd "$work" && "$runner" --data "$work/data" --seed 7 --ticks 600 --input "$script") | tr ' ' '\n' |
    grep -v -E '^(mean_tick_us|max_tick_us|startup_ms)='
}
first="$(run)"
second="$(run)"
echo "$first" | tr '\n' ' '; echo
[ "$first" = "$second" ] || { echo "runs differ:"; diff <(echo "$first") <(echo "$second"); exit 1; }
