#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite:
# a short fuzzing pass over the file readers, then every ctest test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
FERRODUNE_EXTRA_PACKAGES="clang libclang-rt-14-dev" "$ROOT/scripts/setup.sh"
BUILD_DIR="${FERRODUNE_BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc 2>/dev/null || echo 2)"
FUZZ_OUT="$BUILD_DIR/fuzz" "$ROOT/fuzz/quick.sh" "${FERRODUNE_FUZZ_SECONDS:-10}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" --timeout 300
