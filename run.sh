#!/usr/bin/env bash
# Installs what is missing, builds the game, its tools and its data, and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
"$ROOT/scripts/setup.sh"
BUILD_DIR="${FERRODUNE_BUILD_DIR:-$ROOT/build}"
cd "$BUILD_DIR"
exec ./ferrodune
