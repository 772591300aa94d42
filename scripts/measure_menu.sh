#!/usr/bin/env bash
# Start-up, memory and idle cost of the game as a player sees them: starts the
# game on a virtual X screen, presses "Start game" in the launcher, then reads
# the log's start-up line, the resident size and the CPU used while idling in
# the main menu.   scripts/measure_menu.sh [BUILD_DIR] [IDLE_SECONDS]
# Needs xvfb, xdotool, and a profile in BUILD_DIR/data (the launcher's list).
set -euo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
IDLE="${2:-20}"
# Xvfb picks a free display itself: several runs (and other X servers) may share the machine.
DISPFILE="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$DISPFILE" >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true; rm -f "$DISPFILE"' EXIT
for _ in $(seq 100); do [ -s "$DISPFILE" ] && break; sleep 0.1; done
[ -s "$DISPFILE" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$DISPFILE")"
cd "$BUILD_DIR"
rm -f log.txt
./ferrodune &
PID=$!
WIN=""
for _ in $(seq 100); do
  WIN="$(xdotool search --pid "$PID" 2>/dev/null | tail -1 || true)"
  [ -n "$WIN" ] && break
  sleep 0.1
done
[ -n "$WIN" ] || { echo "no launcher window"; kill "$PID"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$WIN")"
# "Start game" sits at (351, 16), 100 x 25, in the launcher.
xdotool mousemove $((X + 401)) $((Y + 28)) click 1
for _ in $(seq 100); do grep -aq "Main menu shown" log.txt 2>/dev/null && break; sleep 0.1; done
grep -a "Main menu shown" log.txt || { echo "the main menu never showed"; kill "$PID"; exit 1; }
TCK="$(getconf CLK_TCK)"
T1="$(awk '{print $14+$15}' /proc/$PID/stat)"
sleep "$IDLE"
T2="$(awk '{print $14+$15}' /proc/$PID/stat)"
echo "rss_kb=$(ps -o rss= -p "$PID" | tr -d ' ') idle_cpu_percent=$(awk -v a="$T1" -v b="$T2" -v t="$TCK" -v s="$IDLE" 'BEGIN{printf "%.1f", (b-a)*100/(t*s)}')"
kill "$PID"
wait "$PID" 2>/dev/null || true
