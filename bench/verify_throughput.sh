#!/usr/bin/env bash
# Replay checks on ferrodune-scores (SQLite, one verifier): records verified per
# second per verifier core, and the request path's latency with and without a
# backlog of checks waiting.
#   bench/verify_throughput.sh [BUILD_DIR=build] [DATA_DIR=BUILD_DIR/data] [CHECKS=100] [REQUESTS=4000]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
data="$(cd "${2:-$build/data}" && pwd)"
checks="${3:-100}"
requests="${4:-4000}"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The mission: the first story map won by a replay case's input, recorded as the game records it.
grep -E '^[0-9]' "$root/tests/replays/newcomer_wins_crash_site.replay" >"$work/input.txt"
"$build/ferrodune-headless" --data "$data" --user "$work/rec" --map 'data\maps\single\Map_001.map' --ticks 1700 \
  --input "$work/input.txt" --record mission >/dev/null
replay="$work/rec/replays/mission.replay"
result="$("$build/ferrodune-headless" --data "$data" --user "$work/play" --replay "$replay" --to-results 2>/dev/null |
  grep '^result=')"
echo "mission: $result ($(grep -c '' "$replay") lines)"

"$build/ferrodune-scores" --db "$work/scores.sqlite" --port 0 --data "$data" --headless "$build/ferrodune-headless" \
  --verifiers 1 --writes-per-minute 0 --reads-per-minute 0 2>"$work/server.log" &
server_pid=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*listening on [^:]*:\([0-9]*\).*/\1/p' "$work/server.log")"
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || { cat "$work/server.log"; exit 1; }

cpu() {  # the server's CPU seconds, its finished children (the replay runs) included
  awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15 + $16 + $17) / hz }' "/proc/$server_pid/stat"
}

echo "== request path, no backlog"
"$build/ferrodune-scores-load" --port "$port" --requests "$requests" --clients 16 --write-percent 20

post() {  # $1 checks under names starting with $2
  python3 - "$port" "$replay" "$result" "$1" "$2" <<'PY'
import sys, urllib.request, zlib
port, replay, result, n, prefix = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
fields = dict(kv.split("=") for kv in result.split())
body = zlib.compress(open(replay, "rb").read(), 9)
score, seconds = int(fields["score"]), int(fields["seconds"])
check = (score * 7 + 1913) & 0xffffffff
check = check - 2**32 if check >= 2**31 else check
for i in range(n):
    url = (f"http://127.0.0.1:{port}/replay.php?map=map_001&scores={score}&text=k7q2m9x4t1zb&time={seconds}"
           f"&name={prefix}{i:05d}&diff=0&single=1&megaformula={check}")
    reply = urllib.request.urlopen(urllib.request.Request(url, data=body, method="POST")).read().decode()
    assert reply.startswith("Checking"), reply
PY
}
judged() { grep -c 'verified check\|refused check' "$work/server.log" || true; }

cpu0="$(cpu)"
start="$(date +%s.%N)"
post "$checks" a
while (( $(judged) < checks )); do sleep 0.1; done
end="$(date +%s.%N)"
cpu1="$(cpu)"
refused="$(grep -c 'refused check' "$work/server.log" || true)"
awk -v n="$checks" -v c0="$cpu0" -v c1="$cpu1" -v s="$start" -v e="$end" -v r="$refused" 'BEGIN {
  printf "checks: %d (%d refused) in %.1f s wall, %.2f CPU s: %.1f verified records per second per verifier core\n",
         n, r, e - s, c1 - c0, n / (c1 - c0) }'

post "$checks" b
echo "== request path, $checks checks waiting (the verifier busy meanwhile)"
"$build/ferrodune-scores-load" --port "$port" --requests "$requests" --clients 16 --write-percent 20
echo "checks still waiting at the end of that run: $(( 2 * checks - $(judged) ))"
