#!/usr/bin/env bash
# Builds the game library with clang and sanitizers and fuzzes the readers that
# need a game: map files (map), console scripts (console), dialog scripts (dialog),
# trigger texts (trigger), best-score tables (best_table), progress files
# (progress), replay files (replay) and map packs (pack). The targets are CMake targets
# (fuzz/CMakeLists.txt), so they link as the game does.
#   fuzz/run_game.sh [SECONDS_PER_TARGET=120] [TARGET...]
# Work folder: $FUZZ_OUT (default build-fuzz-game/ in the repository). Map seeds are
# the map sources compiled unscrambled, script seeds the scripts under assets/ and a
# few chains; findings land in $FUZZ_OUT/artifacts. A map that takes more than
# FUZZ_MAP_BUDGET_MS (default 150) of CPU time to start is a finding.
set -euo pipefail

secs=${1:-120}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(map console dialog trigger best_table progress replay pack net_message)
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz-game}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -g -O1"

cmake -S "$root" -B "$out/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DFERRODUNE_TESTS=OFF -DFERRODUNE_BENCH=OFF \
  -DFERRODUNE_FUZZ=ON >/dev/null
cmake --build "$out/build" -j2 --target mapc "${targets[@]/#/fuzz_}"

b="$out/build"
mkdir -p "$out/artifacts"
status=0
for t in "${targets[@]}"; do
  seeds="$out/seeds/$t"
  mkdir -p "$seeds" "$out/corpus/$t"
  case $t in
    map)
      for src in "$root"/assets/maps/*/*.toml; do
        "$b/tools/mapc/mapc" compile "$src" "$seeds/$(basename "$src" .toml).map" --plain
      done ;;
    console)
      find "$root/assets" -name '*.cfg' -exec cp {} "$seeds/" \; 2>/dev/null || true
      printf 'gfx_rain 0\nexec s1\nexec s1\n\0exec s2\nexec s2\nsound_volume 5\n\0exec s0\nexec s3\n\0exec s1\nmap2 x\n' \
        >"$seeds/chain"
      printf 'gfx_fog x\nrestart\nbrimel\ncommands\n' >"$seeds/plain" ;;
    dialog)
      # The first line names the start block.
      for src in "$root"/assets/scripts/dialog/*.txt; do
        { head -n 3 "$src" | grep -m1 '^block' | cut -d' ' -f2; cat "$src"; } >"$seeds/$(basename "$src")"
      done
      printf 'main\nblock main\nset $a 2147483647\nmod $a add 1\nif $a < 0\nif $b\ntext x\n}\n}\nvar v\ncmd goto main\n}\n' \
        >"$seeds/loop" ;;
    trigger)
      printf "show_tip 'Hello'\r\nsolid (3:4) 0\r\nvisible (3:4) 1\r\ndeletewall (5:5) 1\r\n" >"$seeds/cells"
      printf "set_tip_delay 9\r\nGoTo 'Map_002.map'\r\nshow_banner [15:3]\r\ngoto_minigame2\r\n" >"$seeds/ends"
      printf "dec_fire_bonus 300\r\npattern (99:-1) 7\r\nshow_tip 'It\\'s'\r\nend_game\r\n" >"$seeds/bytes" ;;
    best_table)
      printf 'Ace\r\n900\r\n70\r\nBee\r\n800\r\n60\r\n\r\n0\r\n0\r\n' >"$seeds/three"
      printf 'x\r\n-5\r\n4294967296\r\ny\r\n2147483647\r\n1\r\n' >"$seeds/edges" ;;
    progress)
      head -c 1048 /dev/zero >"$seeds/empty"
      { printf '\003'; head -c 1047 /dev/zero; } >"$seeds/rank3"
      printf '\011short' >"$seeds/short" ;;
    replay)
      cp "$root"/tests/replays/*.replay "$seeds/" ;;
    pack)
      # Packs of the editor session's hand-written maps, as export writes them.
      for src in "$root"/tests/editor/session/*.toml; do
        name=$(basename "$src" .toml)
        "$b/tools/mapc/mapc" compile "$src" "$out/$name.map"
        { printf 'ferrodune map pack 1\nname: %s\nauthor: Fuzz\nsource %d\n' "$name" "$(stat -c %s "$src")"
          cat "$src"; printf '\nmap %d\n' "$(stat -c %s "$out/$name.map")"; cat "$out/$name.map"; printf '\n'
        } >"$seeds/$name.ferropack"
      done ;;
    net_message)
      # A checksum, a tick set of two seats, a hello (type byte first, little-endian fields).
      printf '\010\120\000\000\000\001\002\003\004\005\006\007\010' >"$seeds/checksum"
      printf '\007\000\000\000\000\002\000\000\002\000\000\002\003\000\002\000\000\002\000\000' >"$seeds/ticks"
      printf '\001\106\104\116\061\001\000\0051.2.0\001b\001\003Ann' >"$seeds/hello" ;;
  esac
  echo "== $t: ${secs}s"
  if ! "$b/fuzz/fuzz_$t" "$out/corpus/$t" "$seeds" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" 2>"$out/$t.log"; then
    echo "!! $t found a problem; see $out/$t.log and $out/artifacts/"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#.*DONE" "$out/$t.log" || true
done
exit $status
