#!/usr/bin/env bash
# Loopback load on ferrodune-scores, once on SQLite and once on a throwaway
# PostgreSQL started here: a fixed number of requests from 16 keep-alive
# clients, 20% of them records. Prints requests per second and p99 latency.
#   scripts/scores_load.sh [BUILD_DIR=build] [REQUESTS=20000]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
requests="${2:-20000}"
work="$(mktemp -d)"
server_pid=""
as=()
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [[ -d "$work/pg" ]] && "${as[@]}" "$bindir/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server on $1 and runs the load against it.
run() {
  local db="$1" label="$2"
  "$build/ferrodune-scores" --db "$db" --port 0 --writes-per-minute 0 --reads-per-minute 0 2>"$work/server.log" &
  server_pid=$!
  local port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/.*listening on [^:]*:\([0-9]*\).*/\1/p' "$work/server.log")"
    [[ -n "$port" ]] && break
    sleep 0.1
  done
  [[ -n "$port" ]] || { cat "$work/server.log"; exit 1; }
  echo "== $label"
  "$build/ferrodune-scores-load" --port "$port" --requests "$requests" --clients 16 --write-percent 20
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}

run "$work/scores.sqlite" "SQLite"

if [[ -z "$bindir" ]]; then
  echo "PostgreSQL is not installed: no PostgreSQL run"
  exit 0
fi
mkdir -p "$work/sock"
if [[ "$(id -u)" -eq 0 ]]; then
  chown postgres "$work" "$work/sock"
  as=(runuser -u postgres --)
fi
"${as[@]}" "$bindir/initdb" -D "$work/pg" -A trust -U scores >/dev/null
"${as[@]}" "$bindir/pg_ctl" -D "$work/pg" -w -l "$work/pg.log" -o "-k $work/sock -p 54330 -c listen_addresses=" start >/dev/null
"${as[@]}" "$bindir/createdb" -h "$work/sock" -p 54330 -U scores scores
run "postgresql://scores@/scores?host=$work/sock&port=54330" "PostgreSQL"
