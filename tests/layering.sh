#!/usr/bin/env bash
# Arrows point down. Fails on an #include that climbs a floor:
#   formats < engine < shell < subsystems < game < the two programs (src/*.cpp)
# Subsystems may include the game context record (game/game.h), which holds
# data only, and nothing else of game/; a subsystem header that includes it
# stays private to its own folder, so the headers a subsystem offers others
# forward-declare Game. A subsystem reaches another only through its headers.
# Include cycles between subsystems fail too, except the ones listed in
# known_cycles, which are being taken apart.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

subsystems="world arsenal monsters effects progression frontend launcher audio interludes resources"
known_cycles="arsenal<->effects"

floor() {
  case "$1" in
    formats) echo 0 ;;
    engine) echo 1 ;;
    shell) echo 2 ;;
    game) echo 4 ;;
    *) if [[ " $subsystems " == *" $1 "* ]]; then echo 3; else echo -1; fi ;;
  esac
}

fail=0
bad() { echo "layering: $1"; fail=1; }
edges=""

while IFS= read -r -d '' file; do
  dir="${file%%/*}"
  [[ "$file" == */* ]] || continue  # main.cpp and headless_main.cpp sit on top
  from=$(floor "$dir")
  if ((from < 0)); then bad "$file: folder $dir has no floor; add it to tests/layering.sh"; continue; fi
  while IFS= read -r inc; do
    to_dir="${inc%%/*}"
    [[ "$inc" == */* ]] || continue
    to=$(floor "$to_dir")
    ((to >= 0)) || continue
    [[ "$to_dir" == "$dir" ]] && continue
    if ((from == 3 && to == 4)); then
      [[ "$inc" == "game/game.h" ]] || bad "$file includes $inc: subsystems see only the game context record of game/"
      continue
    fi
    if ((to > from)); then bad "$file includes $inc: $dir sits below $to_dir"; continue; fi
    if ((from == 3 && to == 3)); then
      [[ "$inc" == *.h ]] || bad "$file includes $inc: subsystems meet through headers only"
      edges+="$dir $to_dir"$'\n'
    fi
  done < <(sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*@\1@p' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -printf '%P\0' | sort -z)

# Subsystem headers that need the whole game context serve their own folder only.
for header in $(grep -rlE '^#include "game/game\.h"' --include='*.h' $subsystems 2>/dev/null || true); do
  folder="${header%%/*}"
  while IFS= read -r user; do
    [[ "${user%%/*}" == "$folder" ]] || bad "$user includes $header, which is private to $folder/"
  done < <(grep -rlF "#include \"$header\"" . --include='*.h' --include='*.cpp' --include='*.inc' | sed 's@^\./@@')
done

# Cycles between subsystems (two folders that include each other, directly or not).
pairs=$(printf '%s' "$edges" | sort -u)
reach() {  # folders reachable from $1
  local seen=" $1 " queue="$1" next n
  while [[ -n "$queue" ]]; do
    next=""
    for n in $queue; do
      for m in $(printf '%s\n' "$pairs" | awk -v n="$n" '$1 == n { print $2 }'); do
        [[ "$seen" == *" $m "* ]] && continue
        seen+="$m "
        next+="$m "
      done
    done
    queue="$next"
  done
  echo "$seen"
}
for a in $subsystems; do
  ra=$(reach "$a")
  for b in $subsystems; do
    [[ "$a" < "$b" ]] || continue
    [[ "$ra" == *" $b "* ]] || continue
    [[ "$(reach "$b")" == *" $a "* ]] || continue
    if [[ " $known_cycles " == *" $a<->$b "* ]]; then
      echo "layering: known cycle $a <-> $b (being taken apart)"
    else
      bad "include cycle between $a and $b"
    fi
  done
done

((fail == 0)) && echo "layering: ok"
exit "$fail"
