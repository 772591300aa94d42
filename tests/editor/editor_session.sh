#!/usr/bin/env bash
# A scripted editing session in the headless runner builds a small arena and
# saves it, then undoes every step and saves the empty map. Each saved map must
# be byte for byte what mapc compiles from a source written by hand, and what
# mapc compiles from the source the editor saved beside it.
#   editor_session.sh HEADLESS MAPC DATA_DIR
set -euo pipefail
headless="$1" mapc="$2" data="$3"
here="$(cd "$(dirname "$0")" && pwd)/session"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$headless" --data "$data" --user "$work/user" --ticks 560 --input "$here/session.input" > "$work/summary"
grep -q 'screen=Editor' "$work/summary" || { echo "the session did not stay in the editor"; cat "$work/summary"; exit 1; }
own="$work/user/data/maps/own"
fail=0
for map in arena1 empty; do
  [[ -f "$own/$map.map" && -f "$own/$map.toml" ]] || { echo "$map: not saved"; fail=1; continue; }
  "$mapc" compile "$here/$map.toml" "$work/$map.reference.map"
  "$mapc" compile "$own/$map.toml" "$work/$map.from_source.map"
  cmp "$work/$map.reference.map" "$own/$map.map" || { echo "$map: differs from the hand-written source"; fail=1; }
  cmp "$work/$map.from_source.map" "$own/$map.map" || { echo "$map: differs from its own source"; fail=1; }
done
exit "$fail"
