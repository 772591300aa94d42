#!/usr/bin/env bash
# Arrows point down. Fails on an #include that climbs a floor:
#   formats < engine < shell < subsystems < game < app < the headless runner (src/*.cpp)
# game/ holds the game context record (game/game.h) and nothing else: data only,
# which the subsystems may include. The running program (frame loop, screens,
# window, replays, checksum, main) sits on top in app/. A subsystem header that includes it
# stays private to its own folder, so the headers a subsystem offers others
# forward-declare Game. A subsystem reaches another only through its headers.
# Include cycles between subsystems fail too, except the ones listed in
# known_cycles, which are being taken apart.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

subsystems="world arsenal monsters effects progression frontend launcher audio interludes resources versus bots mapsource editor net versus_screens"
known_cycles=""

declare -A floor=([formats]=0 [engine]=1 [shell]=2 [game]=4 [app]=5)
for s in $subsystems; do floor[$s]=3; done

fail=0
bad() { echo "layering: $1"; fail=1; }
declare -A edge=()
declare -A private=()

# The record's folder holds the record only; the program lives in app/.
while read -r f; do
  [[ "$f" == "game/game.h" ]] || bad "$f: game/ holds only the context record; the running program goes to app/"
done < <(find game -type f -printf 'game/%P\n' | sort)

# Every quoted include as "file include", in one pass.
includes=$(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -printf '%P\n' | sort |
  xargs sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*@\1@; T; F; p' |
  paste -d' ' - -)

while read -r file inc; do
  [[ "$file" == */* ]] || continue  # headless_main.cpp sits on top
  dir="${file%%/*}" to_dir="${inc%%/*}"
  [[ -n "${floor[$dir]+x}" ]] || { bad "$file: folder $dir has no floor; add it to tests/layering.sh"; continue; }
  [[ "$inc" == */* && -n "${floor[$to_dir]+x}" && "$to_dir" != "$dir" ]] || continue
  from=${floor[$dir]} to=${floor[$to_dir]}
  if ((from == 3 && to == 4)); then
    if [[ "$inc" != "game/game.h" ]]; then
      bad "$file includes $inc: subsystems see only the game context record of game/"
    elif [[ "$file" == *.h ]]; then
      private[$file]=1
    fi
  elif ((to > from)); then
    bad "$file includes $inc: $dir sits below $to_dir"
  elif ((from == 3 && to == 3)); then
    [[ "$inc" == *.h ]] || bad "$file includes $inc: subsystems meet through headers only"
    edge["$dir $to_dir"]=1
  fi
done <<< "$includes"

# Subsystem headers that need the whole game context serve their own folder only.
while read -r file inc; do
  [[ -n "${private[$inc]+x}" && "${file%%/*}" != "${inc%%/*}" ]] &&
    bad "$file includes $inc, which is private to ${inc%%/*}/"
done <<< "$includes"

# Cycles between subsystems: two folders that reach each other through includes.
declare -A reach=()
for a in $subsystems; do
  seen=" $a " queue="$a"
  while [[ -n "$queue" ]]; do
    next=""
    for n in $queue; do
      for m in $subsystems; do
        [[ -n "${edge["$n $m"]+x}" && "$seen" != *" $m "* ]] || continue
        seen+="$m " next+="$m "
      done
    done
    queue="$next"
  done
  reach[$a]="$seen"
done
for a in $subsystems; do
  for b in $subsystems; do
    [[ "$a" < "$b" && "${reach[$a]}" == *" $b "* && "${reach[$b]}" == *" $a "* ]] || continue
    if [[ " $known_cycles " == *" $a<->$b "* ]]; then
      echo "layering: known cycle $a <-> $b (being taken apart)"
    else
      bad "include cycle between $a and $b"
    fi
  done
done

((fail == 0)) && echo "layering: ok"
exit "$fail"
