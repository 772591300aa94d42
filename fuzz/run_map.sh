#!/usr/bin/env bash
# The map reader alone: fuzz/run_game.sh [SECONDS=120] map (work folder $FUZZ_OUT,
# default build-fuzz-game/).
exec "$(dirname "$0")/run_game.sh" "${1:-120}" map
