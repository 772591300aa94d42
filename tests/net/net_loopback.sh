#!/usr/bin/env bash
# Networked versus between processes on loopback: a headless host and two
# headless joiners, bots in every seat.
#   net_loopback.sh HEADLESS DATA RELAY MODE
# MODE: same     - all three print the same summary line and write the same replay,
#                  which plays back locally to that line;
#       relay    - the same through our seeded UDP relay (100 ms, 20 ms jitter, 5 % loss):
#                  still the same line, and the match within 1.5x of the lossless time;
#       kill     - a joiner killed mid-match: the others finish, a bot in its seat;
#       desync   - a joiner disturbed by the test hook: every peer stops naming the tick
#                  and writes its replay.
set -uo pipefail
headless=$1 data=$2 relay=$3 mode=$4
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.err; do echo "--- $f"; cat "$f"; done; exit 1; }

tick_ms=1.5
rounds=1
[ "$mode" = kill ] && rounds=3  # long enough that the kill lands mid-match
match=(--versus crossroads --seats bot:hard,remote,remote,bot:easy --rounds $rounds --round-time 10 --ticks 6000 --seed 7)
strip() { sed -E 's/ (mean_tick_us|max_tick_us|startup_ms)=[^ ]*//g' "$1"; }

# play NAME PORT JOIN_PORT [extra joiner-a args...]: host on PORT, joiners to JOIN_PORT.
play() {
  local name=$1 port=$2 join=$3
  shift 3
  timeout 50 "$headless" --data "$data" --user "$work/$name-h" --host "$port" "${match[@]}" --tick-ms $tick_ms \
    >"$work/$name-h.out" 2>"$work/$name-h.err" &
  local h=$!
  sleep 0.2
  timeout 50 "$headless" --data "$data" --user "$work/$name-a" --join "127.0.0.1:$join" --seats bot:normal \
    --tick-ms $tick_ms "$@" >"$work/$name-a.out" 2>"$work/$name-a.err" &
  local a=$!
  timeout 50 "$headless" --data "$data" --user "$work/$name-b" --join "127.0.0.1:$join" --seats bot:hard \
    --tick-ms $tick_ms >"$work/$name-b.out" 2>"$work/$name-b.err" &
  local b=$!
  pids+=("$h" "$a" "$b")
  if [ "$mode" = kill ] && [ "$name" = kill ]; then
    sleep 1
    # The joiner itself, not the timeout around it: it vanishes without a word.
    kill -9 $(pgrep -P "$b") "$b"
  fi
  wait "$h"; rc_h=$?
  wait "$a"; rc_a=$?
  wait "$b"; rc_b=$?
}

field() { grep -o "$2=[^ ]*" "$1" | head -1 | cut -d= -f2; }
port=$((20000 + $$ % 20000))

same_lines() {
  local name=$1
  shift
  local want
  want=$(strip "$work/$name-h.out")
  [ -n "$want" ] || fail "$name: the host printed no summary line"
  [[ "$want" == *versus=* ]] || fail "$name: no versus= in the host's line"
  for peer in "$@"; do
    [ "$(strip "$work/$name-$peer.out")" = "$want" ] || fail "$name: $peer's line differs from the host's"
  done
}

case $mode in
  same)
    play same "$port" "$port"
    [ "$rc_h$rc_a$rc_b" = 000 ] || fail "exit codes $rc_h $rc_a $rc_b"
    same_lines same a b
    for peer in a b; do
      cmp -s "$work"/same-h/replays/*.replay "$work"/same-$peer/replays/*.replay || fail "$peer's replay differs"
    done
    "$headless" --data "$data" --user "$work/local" --net-replay "$work"/same-h/replays/*.replay >"$work/local.out" \
      2>"$work/local.err" || fail "the replay does not play back"
    [ "$(strip "$work/local.out")" = "$(strip "$work/same-h.out")" ] || fail "played locally, the line differs"
    grep -h "^net:" "$work"/*.err
    ;;
  relay)
    play clean "$port" "$port"
    [ "$rc_h$rc_a$rc_b" = 000 ] || fail "lossless: exit codes $rc_h $rc_a $rc_b"
    same_lines clean a b
    "$relay" $((port + 1)) $((port + 2)) 100 20 0.05 42 50 2>"$work/relay.err" &
    pids+=($!)
    play lossy $((port + 2)) $((port + 1))
    [ "$rc_h$rc_a$rc_b" = 000 ] || fail "lossy: exit codes $rc_h $rc_a $rc_b"
    same_lines lossy a b
    # The joiners' bots see the arena one delay late, and the delay follows the round
    # trip: the two matches differ, so their pace is compared per tick.
    clean_ms=$(field "$work/clean-h.err" play_ms) lossy_ms=$(field "$work/lossy-h.err" play_ms)
    clean_ticks=$(field "$work/clean-h.err" ticks) lossy_ticks=$(field "$work/lossy-h.err" ticks)
    echo "match time: lossless ${clean_ms} ms for ${clean_ticks} ticks, through the relay ${lossy_ms} ms for ${lossy_ticks}"
    grep -h "^net:" "$work"/lossy-*.err
    ((lossy_ms * clean_ticks * 2 <= clean_ms * lossy_ticks * 3)) ||
      fail "the lossy match took more than 1.5x the lossless one per tick"
    ;;
  kill)
    play kill "$port" "$port"
    [ "$rc_h$rc_a" = 00 ] || fail "exit codes $rc_h $rc_a"
    same_lines kill a
    grep -q "left the match: a bot takes the seat" "$work/kill-h.err" || fail "the host did not say the seat went to a bot"
    grep -q " takeover " "$work"/kill-h/replays/*.replay || fail "the replay has no takeover"
    ;;
  desync)
    play desync "$port" "$port" --net-desync-at 100
    [ "$rc_h$rc_a$rc_b" = 444 ] || fail "exit codes $rc_h $rc_a $rc_b (4 each expected)"
    for peer in h a b; do
      grep -q "Desync at tick 160" "$work/desync-$peer.err" || fail "$peer did not name the tick"
      ls "$work"/desync-$peer/replays/*.replay >/dev/null 2>&1 || fail "$peer wrote no replay"
      grep -q "Desync at tick 160" "$work/desync-$peer/log.txt" || fail "$peer did not log it"
    done
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
