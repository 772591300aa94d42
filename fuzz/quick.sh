#!/usr/bin/env bash
# Short fuzzing pass for CI: every target for 10 seconds, the game's readers
# too, so a fuzz target that no longer builds or links fails the tests.
export FUZZ_GAME_TARGETS="${FUZZ_GAME_TARGETS-map console dialog trigger best_table progress replay pack net_message}"
exec "$(dirname "$0")/run.sh" "${1:-10}"
