#!/usr/bin/env bash
# Random-input soak of the real game through the headless runner: runs of random
# keys, mouse clicks, console commands (map changes, restarts, scripts, switches)
# and pause-menu use, starting in turn from the main menu, the training grounds
# and the first story mission, until the time is up. Every run must end cleanly
# (exit 0 or a quit, no sanitizer report); the resident memory of each run is
# sampled every 5 s and printed with the run's peak, so growth shows. Escape on
# the main menu quits, which ends a run early; the next run starts then.
#   scripts/soak.sh [MINUTES=30] [RUNNER=build-san/ferrodune-headless] [DATA=build/data]
# Build the runner with sanitizers for real soaks:
#   cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DCMAKE_CXX_FLAGS='-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer' \
#     -DCMAKE_EXE_LINKER_FLAGS='-fsanitize=address,undefined' -DFERRODUNE_TESTS=OFF -DFERRODUNE_BENCH=OFF
#   cmake --build build-san --target ferrodune-headless
# Output: one line per run (start, ticks, exit, peak RSS, RSS samples), then a summary.
# SOAK_TICKS sets the ticks per run (default 60000), SOAK_SEED the first seed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:-30}"
runner="${2:-$root/build-san/ferrodune-headless}"
data="${3:-$root/build/data}"
ticks="${SOAK_TICKS:-60000}"
seed="${SOAK_SEED:-1}"
[ -x "$runner" ] || { echo "no runner $runner" >&2; exit 2; }
[ -d "$data/maps" ] || { echo "no data folder $data" >&2; exit 2; }
runner="$(cd "$(dirname "$runner")" && pwd)/$(basename "$runner")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# A random input script for one run: $1 seed, $2 ticks.
make_input() {
  python3 - "$1" "$2" <<'EOF'
import random, sys
rng = random.Random(int(sys.argv[1]))
ticks = int(sys.argv[2])
maps = [r"data\maps\training\training_lvl_01.map", r"data\maps\training\training_lvl_02.map",
        r"data\maps\single\Map_001.map", r"data\maps\single\Map_002.map", r"data\maps\gone.map", ""]
commands = ["restart", "disconnect", "gfx_rain 0", "gfx_rain 1", "gfx_fog x", "gfx_shadows 0",
            "gfx_smooth_animation 1", "gfx_worms 0", "gfx_chunks 1", "gfx_fx_effects 0", "rain", "brimel",
            "weslotudran", "commands", "clear", "system", "exec autoexec", "exec missing", "sound_volume 40",
            "music_volume 7", "sound_volume", "tavik", "map", "exec ../x"]
keys = [200, 203, 205, 208, 57, 56, 28, 1, 197, 30, 32, 17, 31, 33, 34]
out = []
t = 5
held = set()
while t < ticks:
    r = rng.random()
    if r < 0.45:  # walk, lay bombs, use the inventory
        k = rng.choice(keys[:7])
        out.append(f"{t} down {k}")
        out.append(f"{t + rng.randint(1, 120)} up {k}")
    elif r < 0.55:  # second player's keys
        k = rng.choice(keys[9:])
        out.append(f"{t} press {k}")
    elif r < 0.62:  # the pause menu, and a click somewhere on it
        out.append(f"{t} press 1")
        out.append(f"{t + 20} click {rng.randint(200, 600)} {rng.randint(150, 450)}")
    elif r < 0.64:
        out.append(f"{t} press 197")
    elif r < 0.74:  # console: one command, typed and entered, then closed
        if rng.random() < 0.3:
            line = "map2 " + rng.choice(maps)
        else:
            line = rng.choice(commands)
        out.append(f"{t} press 41")
        out.append(f"{t + 3} text {line}")
        out.append(f"{t + 4 + len(line)} press 28")
        out.append(f"{t + 8 + len(line)} press 15")  # tab
        out.append(f"{t + 12 + len(line)} press 41")
        t += 14 + len(line)
    else:  # mouse: anywhere but the main menu's Quit button
        x, y = rng.randint(0, 799), rng.randint(0, 599)
        if 590 <= x <= 790 and 505 <= y <= 550:
            y = 300
        out.append(f"{t} click {x} {y}")
    t += rng.randint(2, 60)
print("\n".join(out))
EOF
}

starts=("" 'data\maps\training\training_lvl_01.map' 'data\maps\single\Map_001.map'
        'data\maps\training\training_lvl_02.map')
end=$(( $(date +%s) + $(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }') ))
runs=0 failed=0 total_ticks=0 peak_all=0 first_peak=0
while [ "$(date +%s)" -lt "$end" ]; do
  start="${starts[runs % ${#starts[@]}]}"
  run_seed=$((seed + runs))
  dir="$work/run"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$data" "$dir/data" 2>/dev/null
  rm -f "$dir/data"/gamecfg.ini.* "$dir/data"/gdata.bin.* "$dir/data"/current_profile "$dir/data"/profiles.list
  make_input "$run_seed" "$ticks" >"$dir/input.txt"
  args=(--data "$dir/data" --seed "$run_seed" --ticks "$ticks" --input "$dir/input.txt")
  [ -n "$start" ] && args+=(--map "$start")
  (cd "$dir" && exec "$runner" "${args[@]}" >"$dir/out" 2>"$dir/err") &
  pid=$!
  samples=() peak=0 n=0
  while kill -0 "$pid" 2>/dev/null; do
    # VmHWM: the run's peak so far, so nothing between two samples is missed.
    read -r rss hwm < <(awk '/^VmRSS/ { r = $2 } /^VmHWM/ { h = $2 } END { print r, h }' "/proc/$pid/status" 2>/dev/null)
    if [ -n "${hwm:-}" ]; then
      [ $((n % 5)) -eq 0 ] && samples+=("$((rss / 1024))")
      [ "$hwm" -gt "$peak" ] && peak=$hwm
    fi
    n=$((n + 1))
    sleep 1
  done
  wait "$pid"
  rc=$?
  ran=$(sed -n 's/^ticks=\([0-9]*\).*/\1/p' "$dir/out")
  total_ticks=$((total_ticks + ${ran:-0}))
  [ "$peak" -gt "$peak_all" ] && peak_all=$peak
  [ "$runs" -eq 0 ] && first_peak=$peak
  verdict=ok
  if [ "$rc" -ne 0 ] || grep -q -E "runtime error|AddressSanitizer|LeakSanitizer" "$dir/err"; then
    verdict="FAILED (exit $rc)"
    failed=$((failed + 1))
    mkdir -p "$root/soak-failures"
    cp "$dir/input.txt" "$root/soak-failures/seed$run_seed.input"
    cp "$dir/err" "$root/soak-failures/seed$run_seed.err"
    printf '%s\n' "${args[*]}" >"$root/soak-failures/seed$run_seed.args"
  fi
  echo "run $runs seed $run_seed start '${start:-menu}' ticks ${ran:-?} $verdict peak_rss_mb $((peak / 1024))" \
    "rss_mb_every_5s ${samples[*]:-}"
  runs=$((runs + 1))
done
echo "soak: $runs runs, $total_ticks ticks, $failed failed, peak RSS ${peak_all}kB (first run ${first_peak}kB)"
[ "$failed" -eq 0 ]
