#!/usr/bin/env bash
# The libraries of the floors, bottom up, as the linker sees them: a floor may
# use a symbol only when it or a floor below defines it. Catches the calls that
# climb a floor which an include check cannot see (a declaration written by
# hand, or one reached through the game context's record).
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
libs=("$@")
for ((i = 0; i < ${#libs[@]}; ++i)); do
  nm -g --defined-only "${libs[i]}" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u > "$work/def$i"
  nm -g --undefined-only "${libs[i]}" 2>/dev/null | awk '{ print $NF }' | sort -u | comm -23 - "$work/def$i" > "$work/use$i"
done
fail=0
for ((i = 0; i < ${#libs[@]}; ++i)); do
  for ((j = i + 1; j < ${#libs[@]}; ++j)); do
    climbs=$(comm -12 "$work/use$i" "$work/def$j")
    [[ -z "$climbs" ]] && continue
    echo "$(basename "${libs[i]}") uses what $(basename "${libs[j]}") defines:"
    printf '%s\n' "$climbs" | c++filt | sed 's/^/  /' | head -20
    fail=1
  done
done
((fail == 0)) && echo "floors link bottom up: ok"
exit "$fail"
