#!/usr/bin/env bash
# The same seed and the same input must end in the same state.
set -euo pipefail
runner="$1"
script="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() { (cd "$work" && "$runner" --seed 7 --ticks 600 --input "$script") | tr ' ' '\n' | grep -v -E '^(mean_tick_us|max_tick_us|startup_ms)='; }
first="$(run)"
second="$(run)"
echo "$first" | tr '\n' ' '; echo
[ "$first" = "$second" ] || { echo "runs differ:"; diff <(echo "$first") <(echo "$second"); exit 1; }
