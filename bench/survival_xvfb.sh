#!/usr/bin/env bash
# Frame CPU and memory of the real game as a player runs it: starts
# `ferrodune --play` on a virtual X screen on the software path, clicks
# "Survival" in the main menu, and reads from /proc the CPU the game used over
# PLAY_SECONDS of the mission and its peak resident size; the game's log gives
# the frames it drew (fps counts them from the click: the still menu draws
# only a few a second). The menu's figures come from the seconds before the click.
#   bench/survival_xvfb.sh [BUILD_DIR] [PLAY_SECONDS] [MENU_SECONDS]
# Needs xvfb, xdotool and a current profile in BUILD_DIR/data.
set -euo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
PLAY="${2:-30}"
MENU="${3:-10}"
DISPFILE="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$DISPFILE" >/dev/null 2>&1 &
XVFB=$!
PID=""
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; kill $XVFB 2>/dev/null || true; rm -f "$DISPFILE"' EXIT
for _ in $(seq 100); do [ -s "$DISPFILE" ] && break; sleep 0.1; done
[ -s "$DISPFILE" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$DISPFILE")"
export FERRODUNE_RENDERER="${FERRODUNE_RENDERER:-software}"
cd "$BUILD_DIR"
rm -f log.txt
./ferrodune --play >/dev/null 2>&1 &
PID=$!
for _ in $(seq 200); do grep -aq "Main menu shown" log.txt 2>/dev/null && break; sleep 0.1; done
grep -aq "Main menu shown" log.txt || { echo "the main menu never showed"; exit 1; }
TCK="$(getconf CLK_TCK)"
cpu() { awk '{print $14+$15}' "/proc/$PID/stat"; }
hwm() { awk '/VmHWM/ {print $2}' "/proc/$PID/status"; }
T0="$(cpu)"
sleep "$MENU"
T1="$(cpu)"
MENU_HWM="$(hwm)"
WIN="$(xdotool search --pid "$PID" 2>/dev/null | tail -1)"
eval "$(xdotool getwindowgeometry --shell "$WIN")"
# The "Survival" button's middle, in the 800 x 600 window.
xdotool mousemove $((X + 690)) $((Y + 377)) click 1
CLICK_MS="$(date +%s%3N)"
sleep 3  # the map loads
T2="$(cpu)"
sleep "$PLAY"
T3="$(cpu)"
PLAY_HWM="$(hwm)"
kill -TERM "$PID"
END_MS="$(date +%s%3N)"
wait "$PID" 2>/dev/null || true
PID=""
# No line (the game died, or something else wrote the log): fps reads 0.
FRAMES="$(grep -a "Frames drawn" log.txt | tail -1 | sed 's/.*Frames drawn \([0-9]*\) in.*/\1/' || true)"
FRAMES="${FRAMES:-0}"
awk -v t0="$T0" -v t1="$T1" -v t2="$T2" -v t3="$T3" -v tck="$TCK" -v m="$MENU" -v p="$PLAY" \
  -v mh="$MENU_HWM" -v ph="$PLAY_HWM" -v fr="$FRAMES" -v ms="$((END_MS - CLICK_MS))" 'BEGIN {
  printf "menu_cpu_percent=%.1f menu_peak_rss_mb=%.1f play_cpu_percent=%.1f play_peak_rss_mb=%.1f fps=%.1f\n",
    (t1 - t0) * 100 / (tck * m), mh / 1024, (t3 - t2) * 100 / (tck * p), ph / 1024, fr * 1000 / ms }'
