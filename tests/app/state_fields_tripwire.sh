#!/usr/bin/env bash
# A field added to a simulation record without its line in app/state_fields.h
# must stop the build, or it would escape every replay's checksum. Adds one to
# Player, Monster, MapCell and PilotTally (in a copy of their headers, found first on the
# include path) and expects the checksum's source to fail with the size check.
set -euo pipefail
cxx="$1" src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0

probe() {  # header, record, probe name
  local header="$1" record="$2" out="$work/$2"
  mkdir -p "$out/$(dirname "$header")"
  sed "s/^struct $record {/struct $record {\n  int32_t probe_field = 0;/" "$src/$header" > "$out/$header"
  grep -q probe_field "$out/$header" || { echo "tripwire: no 'struct $record {' in $header"; fail=1; return; }
  if "$cxx" -std=c++20 -fsyntax-only -I"$out" -I"$src" "$src/app/state_checksum.cpp" 2> "$out/log"; then
    echo "tripwire: a field added to $record built without its line in VisitFields"
    fail=1
  elif ! grep -q "a field of $record changed" "$out/log"; then
    echo "tripwire: $record with an added field failed for another reason:"
    head -20 "$out/log"
    fail=1
  else
    echo "tripwire: $record with an added field stops the build"
  fi
}

probe arsenal/players.h Player
probe monsters/monster_store.h Monster
probe world/map_engine.h MapCell
probe versus/versus_match.h PilotTally
exit "$fail"
