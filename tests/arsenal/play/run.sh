#!/usr/bin/env bash
# Plays the arsenal's scenes headless, as a player would with the keyboard, and
# prints the runner's summary at the ticks that matter (and a screenshot each).
#   tests/arsenal/play/run.sh BUILD_DIR [SHOT_DIR]
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="$(cd "${1:?build dir}" && pwd)"
SHOTS="${2:-$BUILD/play_shots}"
mkdir -p "$BUILD/data/maps/demo" "$SHOTS"
for m in blast_lab chain2 chain3 drill; do
  "$BUILD/tools/mapc/mapc" compile "$HERE/$m.toml" "$BUILD/data/maps/demo/$m.map"
done
run() {  # map input ticks label
  local line
  line="$("$BUILD/ferrodune-headless" --data "$BUILD/data" --map "$1" --input "$HERE/$2" --ticks "$3" \
    --screenshot "$SHOTS/$4_$3.png" | grep -o 'screen=[A-Za-z]*\| p1=.*' | tr '\n' ' ')"
  echo "$4 ticks=$3 $line"
}
# The bomb laid on tick 138 goes off on tick 344 (206 later), breaks the first crate only.
for t in 344 345; do run 'data\maps\demo\blast_lab.map' blast_lab.input $t fuse_and_walls; done
# Bomb A (tick 138) and bomb B three cells on: B goes with A at power 3, not at power 2.
for p in 2 3; do run "data\\maps\\demo\\chain$p.map" chain.input 345 "chain_power$p"; done
# Standing in one's own blast: a life, then (after the 200 protected ticks) the game.
for t in 291 292 506 507; do run 'data\maps\demo\drill.map' drill.input $t drill; done
# The first training ground walked to its landing mark.
run 'data\maps\training\training_lvl_01.map' first_steps.input 760 first_steps
# The same ground with its bomb bonus: a crate bombed open, its fire bonus picked up.
for t in 344 345 520; do run 'data\maps\training\training_lvl_01.map' first_steps_bomb.input $t first_steps_bomb; done
