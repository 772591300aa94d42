#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite:
# a short fuzzing pass over the file readers, then every ctest test, then the
# unit, headless and replay tests once more in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (FERRODUNE_SANITIZE=0 skips that pass). That build
# makes the game and its tests only, and reads the first build's data.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
FERRODUNE_EXTRA_PACKAGES="clang libclang-rt-14-dev clang-format appstream" "$ROOT/scripts/setup.sh"
BUILD_DIR="${FERRODUNE_BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc 2>/dev/null || echo 2)"
FUZZ_OUT="$BUILD_DIR/fuzz" "$ROOT/fuzz/quick.sh" "${FERRODUNE_FUZZ_SECONDS:-10}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" --timeout 300

if [ "${FERRODUNE_SANITIZE:-1}" != 0 ]; then
  # Its own folder, no benchmarks; -O1 with line tables keeps it quick to build
  # and still names file and line in every report. The data is the first build's:
  # no data tool is built or run here, and the game only reads that folder.
  ASAN_DIR="${FERRODUNE_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"
  cmake -S "$ROOT" -B "$ASAN_DIR" -DFERRODUNE_SANITIZE=ON -DFERRODUNE_BENCH=OFF \
    "-DFERRODUNE_DATA_FROM=$BUILD_DIR" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
  export ASAN_OPTIONS="check_initialization_order=1:strict_init_order=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizer/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  cmake --build "$ASAN_DIR" -j"$JOBS" --target ferrodune-headless ferrodune_tests ferrodune_sdl_tests mapc
  echo "== the unit, headless and replay tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  ctest --test-dir "$ASAN_DIR" --output-on-failure -j"$JOBS" --timeout 600 -L sanitized
fi
