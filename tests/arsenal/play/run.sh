#!/usr/bin/env bash
# Plays the arsenal's replay cases (tests/replays: fuse and walls, chains, the
# damage drill, the first training ground), checks each against its expected
# line and keeps the last frame of each as a screenshot to look at.
#   tests/arsenal/play/run.sh BUILD_DIR [SHOT_DIR]
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
CASES="$HERE/../../replays"
BUILD="$(cd "${1:?build dir}" && pwd)"
SHOTS="${2:-$BUILD/play_shots}"
mkdir -p "$SHOTS"
cmake --build "$BUILD" --target ferrodune-headless replay_maps >/dev/null
for f in "$CASES"/{fuse_and_walls,chain,drill,first_steps}*.replay; do
  REPLAY_SHOT_DIR="$SHOTS" "$CASES/run_replay.sh" "$BUILD/ferrodune-headless" "$BUILD/data" "$f"
done
