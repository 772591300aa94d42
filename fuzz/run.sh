#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (the map
# and console script targets through fuzz/run_game.sh).
#   fuzz/run.sh [SECONDS_PER_TARGET=120] [TARGET...]
# Work folder: $FUZZ_OUT (default build-fuzz/ in the repository). Findings land
# in $FUZZ_OUT/artifacts; the script fails if any target found one.
set -euo pipefail

secs=${1:-120}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(tga ajpg font_archive bitmap raster ini carry_over online_reply ${FUZZ_GAME_TARGETS:-})
# Readers that need the whole game library (map, console, dialog, trigger,
# best_table, progress, replay, pack) are built and run by run_game.sh: name them, or
# set FUZZ_GAME_TARGETS to them (fuzz/quick.sh does).
game_targets=()
format_targets=()
for t in "${targets[@]}"; do
  case $t in map | console | dialog | trigger | best_table | progress | replay | pack | net_message) game_targets+=("$t") ;;
    *) format_targets+=("$t") ;; esac
done
targets=("${format_targets[@]}")

cxx=${CXX_FUZZ:-clang++}
common=(-std=c++20 -g -O1 -I"$root/src" $(pkg-config --cflags libpng zlib))
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
libs=(-ljpeg $(pkg-config --libs libpng zlib))
sources=(crypt_lib file_io jpeg_codec png_codec bmp_codec tga_reader placeholder_image
         ajpg_ex_format font_archive)

mkdir -p "$out/obj" "$out/artifacts"
objs=()
for s in "${sources[@]}"; do
  src="$root/src/formats/$s.cpp"
  obj="$out/obj/$s.o"
  if [ ! -f "$obj" ] || [ -n "$(find "$root/src/formats" \( -name '*.h' -o -path "$src" \) -newer "$obj")" ]; then
    "$cxx" "${common[@]}" "${san[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
  fi
  objs+=("$obj")
done

# The few game files the text-file readers need (no game context; of the engine only the pad names).
game_objs=()
for s in shell/settings shell/paths world/carried_values engine/gamepad; do
  src="$root/src/$s.cpp"
  obj="$out/obj/${s//\//_}.o"
  if [ ! -f "$obj" ] || [ -n "$(find "$root/src/shell" "$root/src/world" "$root/src/formats" "$root/src/engine" -maxdepth 1 -name '*.h' -newer "$obj")" ] \
      || [ "$src" -nt "$obj" ]; then
    "$cxx" "${common[@]}" "${san[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
  fi
  game_objs+=("$obj")
done

# The software rasterizer, with every build of its inner loops on x86-64.
raster_objs=()
raster_src=("soft_raster.cpp" "soft_raster_spans.cpp")
raster_flags=("" "-Wno-psabi")
if [ "$(uname -m)" = x86_64 ]; then
  raster_src+=("soft_raster_spans_avx2.cpp" "soft_raster_spans_avx512.cpp")
  raster_flags=("" "-DFERRODUNE_AVX2_SPANS -Wno-psabi" "-mavx2 -Wno-psabi" "-mavx2 -mavx512f -mavx512bw -Wno-psabi")
fi
for i in "${!raster_src[@]}"; do
  src="$root/src/engine/raster/${raster_src[$i]}"
  obj="$out/obj/${raster_src[$i]%.cpp}.o"
  if [ ! -f "$obj" ] || [ -n "$(find "$root/src/engine/raster" -maxdepth 1 -newer "$obj" -name 'soft_raster*')" ]; then
    # shellcheck disable=SC2086
    "$cxx" "${common[@]}" "${san[@]}" ${raster_flags[$i]} -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
  fi
  raster_objs+=("$obj")
done

"$cxx" "${common[@]}" "${san[@]}" "$root/fuzz/make_seeds.cpp" "${objs[@]}" "${libs[@]}" -o "$out/make_seeds"
"$out/make_seeds" "$out/seeds"

status=0
for t in "${targets[@]}"; do
  extra=()
  [ "$t" = raster ] && extra=("${raster_objs[@]}" -pthread)
  case "$t" in ini | carry_over) extra=("${game_objs[@]}") ;; online_reply) extra=("$root/src/progression/online_protocol.cpp") ;; esac
  "$cxx" "${common[@]}" "${san[@]}" -fsanitize=fuzzer "$root/fuzz/${t}_fuzzer.cpp" "${objs[@]}" "${extra[@]}" \
    "${libs[@]}" -o "$out/${t}_fuzzer"
  mkdir -p "$out/corpus/$t" "$out/seeds/$t"
  [ -d "$root/fuzz/seeds/$t" ] && cp "$root/fuzz/seeds/$t"/* "$out/seeds/$t"/
  echo "== $t: ${secs}s"
  if ! "$out/${t}_fuzzer" "$out/corpus/$t" "$out/seeds/$t" -max_total_time="$secs" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$t-" 2>"$out/$t.log"; then
    echo "!! $t found a problem; see $out/$t.log and $out/artifacts/"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#.*DONE" "$out/$t.log" || true
done
if [ ${#game_targets[@]} -gt 0 ]; then
  FUZZ_OUT=${FUZZ_OUT:+$FUZZ_OUT/game} "$root/fuzz/run_game.sh" "$secs" "${game_targets[@]}" || status=1
fi
exit $status
