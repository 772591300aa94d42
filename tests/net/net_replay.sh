#!/usr/bin/env bash
# A networked match's replay plays back without a network: it must end in its
# recorded state: and print the summary line the host printed.
#   net_replay.sh HEADLESS DATA REPLAY EXPECT
set -uo pipefail
headless=$1 data=$2 replay=$3 expect=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
timeout 60 "$headless" --data "$data" --user "$work/u" --net-replay "$replay" >"$work/out" 2>"$work/err" ||
  { echo "FAIL: --net-replay exited $?"; cat "$work/err"; exit 1; }
line=$(sed -E 's/ (mean_tick_us|max_tick_us|startup_ms)=[^ ]*//g' "$work/out")
[ "$line" = "$(cat "$expect")" ] || { printf 'FAIL: the line differs\nexpected: %s\nactual:   %s\n' "$(cat "$expect")" "$line"; exit 1; }
echo "ok"
