#!/usr/bin/env bash
# Every C++ file in the repository keeps the layout .clang-format describes,
# so a change's diff shows what it does, not whitespace.
set -euo pipefail
ROOT="$1"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed; skipping" >&2
  exit 77
fi
cd "$ROOT"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests tools bench fuzz -name '*.cpp' -o -name '*.h')
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "Run: clang-format -i \$(git ls-files '*.cpp' '*.h')" >&2
  exit 1
fi
