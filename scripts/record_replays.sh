#!/usr/bin/env bash
# Rewrites the expect: lines of the replay cases from what the runner prints now.
#   scripts/record_replays.sh [BUILD_DIR] [NAME...]   (default: build, every case)
# Only for a deliberate change of behaviour; the commit says why the lines moved.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
shift || true
cases="$root/tests/replays"
# A build that reads another build's data (FERRODUNE_DATA_FROM) reads its test maps there too.
data="$build/data" test_files="$build/test-files" targets=(ferrodune-headless replay_maps)
from="$(sed -n 's/^FERRODUNE_DATA_FROM:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
if [ -n "$from" ]; then data="$from/data" test_files="$from/test-files" targets=(ferrodune-headless); fi
cmake --build "$build" --target "${targets[@]}" >/dev/null
case_line() {
  local rc=0 line
  line="$("$build/ferrodune-headless" --data "$data" --test-files "$test_files" --case "$1" 2>/dev/null)" || rc=$?
  [ "$rc" -le 1 ] && [ -n "$line" ] || { echo "$1: the runner exited $rc" >&2; return 1; }
  echo "$line"
}
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$cases"/*.replay; do names+=("$(basename "$f" .replay)"); done
fi
for name in "${names[@]}"; do
  file="$cases/$name.replay"
  [ -f "$file" ] || { echo "no case $file" >&2; exit 1; }
  line="$(case_line "$file")"
  tmp="$(mktemp "$file.XXXXXX")"
  # Replace the expect: line, or add one after the last header line.
  awk -v line="expect: $line" '
    /^expect:/ { if (!done) print line; done = 1; next }
    !done && !/^(#|map:|interlude:|seed:|ticks:|completed:)/ && !/^[[:space:]]*$/ { print line; done = 1 }
    { print }
    END { if (!done) print line }
  ' "$file" >"$tmp"
  mv "$tmp" "$file"
  echo "$name: $line"
done
