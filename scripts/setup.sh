#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: install what is missing, configure, build.
# Idempotent: with everything in place it only runs an incremental build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${FERRODUNE_BUILD_DIR:-$ROOT/build}"
BUILD_TYPE="${FERRODUNE_BUILD_TYPE:-Release}"

PACKAGES=(
  build-essential cmake pkg-config ccache git
  libsdl2-dev libopenal-dev libsndfile1-dev libcurl4-openssl-dev
  libjpeg-dev libpng-dev zlib1g-dev libfltk1.3-dev
  # FLTK's CMake package names /usr/bin/fluid; without it configure stops.
  fluid
  libfreetype-dev libcairo2-dev libtomlplusplus-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Music: ABC scores to MIDI, played through FluidSynth with a General MIDI sound font.
  abcmidi libfluidsynth-dev fluid-soundfont-gm
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-freefont-ttf
  # The launcher walkthrough test: a virtual screen, clicks and keys, screenshots.
  xvfb xauth xdotool imagemagick
  # ferrodune-scores: HTTP, its two stores, and a PostgreSQL server for its tests.
  libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql
  # Networked versus: the reliable-UDP library under the lockstep.
  libenet-dev
)
# Extra packages a caller needs (test.sh adds the fuzzing compiler).
read -r -a EXTRA <<< "${FERRODUNE_EXTRA_PACKAGES:-}"
PACKAGES+=("${EXTRA[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

JOBS="$(nproc 2>/dev/null || echo 2)"
# Always configure: cheap when nothing changed, and it mends a build folder
# left behind by a configure step that failed half-way.
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"
