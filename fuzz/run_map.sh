#!/usr/bin/env bash
# Builds the game library with clang and sanitizers and fuzzes the map reader.
#   fuzz/run_map.sh [SECONDS=120]
# Work folder: $FUZZ_OUT (default build-fuzz-map/ in the repository). Seeds are
# the map sources compiled unscrambled; findings land in $FUZZ_OUT/artifacts.
set -euo pipefail

secs=${1:-120}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz-map}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -g -O1"

cmake -S "$root" -B "$out/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DFERRODUNE_TESTS=OFF -DFERRODUNE_BENCH=OFF >/dev/null
cmake --build "$out/build" -j2 --target ferro_game_root mapc

b="$out/build"
clang++ -std=c++20 $flags -fsanitize=fuzzer -I"$root/src" "$root/fuzz/fuzz_map.cpp" \
  "$b/src/libferro_game_root.a" "$b/src/libferro_game.a" "$b/src/libferro_shell.a" "$b/src/libferro_engine.a" "$b/src/formats/libferro_formats.a" \
  -ljpeg $(pkg-config --libs libpng zlib) -o "$out/fuzz_map"

mkdir -p "$out/seeds" "$out/corpus" "$out/artifacts"
for src in "$root"/assets/maps/*/*.toml; do
  "$b/tools/mapc/mapc" compile "$src" "$out/seeds/$(basename "$src" .toml).map" --plain
done

echo "== map reader: ${secs}s"
status=0
if ! "$out/fuzz_map" "$out/corpus" "$out/seeds" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/map-" 2>"$out/map.log"; then
  echo "!! the map reader fuzzer found a problem; see $out/map.log and $out/artifacts/"
  status=1
fi
grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#.*DONE" "$out/map.log" || true
exit $status
