#!/usr/bin/env bash
# What ships holds no test files: no replay or test folder in the data folder, and
# nothing there that the tests' own folder (maps and scripts of the replays) holds.
set -euo pipefail
data="${1:?data folder}"
tests="${2:?test files folder}"
fail=0
while IFS= read -r -d '' found; do
  echo "FAIL: a test folder in the shipped data: ${found#"$data"/}"; fail=1
done < <(find "$data" -type d \( -iname 'replay' -o -iname 'replays' -o -iname 'test' -o -iname 'tests' \) -print0)
if [ -d "$tests" ]; then
  while IFS= read -r -d '' file; do
    rel="${file#"$tests"/}"
    [ ! -e "$data/$rel" ] || { echo "FAIL: a test file in the shipped data: $rel"; fail=1; }
  done < <(find "$tests" -type f -print0)
fi
[ "$fail" = 0 ] && echo "the shipped data holds no test file"
exit "$fail"
