#!/usr/bin/env bash
# The same seed and the same input must end in the same state.
# Each run is a new player: the data folder is only read, and the game writes
# into a fresh user folder.
set -euo pipefail
runner="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
script="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {
  rm -rf "$work/user"
  (cd "$work" && "$runner" --data "$data" --user "$work/user" --seed 7 --ticks 600 --input "$script") | tr ' ' '\n' |
    grep -v -E '^(mean_tick_us|max_tick_us|startup_ms)='
}
first="$(run)"
second="$(run)"
echo "$first" | tr '\n' ' '; echo
[ "$first" = "$second" ] || { echo "runs differ:"; diff <(echo "$first") <(echo "$second"); exit 1; }
