#!/usr/bin/env bash
# Runs the score server's PostgreSQL tests on a throwaway server started here,
# in a temporary folder, reachable only through a socket in that folder.
set -euo pipefail
tests="$1"
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
if [[ -z "$bindir" || ! -x "$bindir/initdb" || ! -x "$bindir/pg_ctl" ]]; then
  echo "SKIPPED: PostgreSQL server binaries are not installed (apt-get install postgresql)"
  exit 77
fi
work="$(mktemp -d)"
as=()
if [[ "$(id -u)" -eq 0 ]]; then
  # PostgreSQL refuses to run as root: run it as its own user.
  if ! id postgres >/dev/null 2>&1; then
    echo "SKIPPED: running as root and there is no postgres user to start PostgreSQL as"
    rm -rf "$work"
    exit 77
  fi
  chown postgres "$work"
  as=(runuser -u postgres --)
fi
stop() {
  "${as[@]}" "$bindir/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
"${as[@]}" "$bindir/initdb" -D "$work/data" -A trust -U scores >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log"; exit 1; }
"${as[@]}" "$bindir/pg_ctl" -D "$work/data" -w -l "$work/server.log" \
  -o "-k $work -p 54329 -c listen_addresses= -c fsync=on" start >/dev/null || { cat "$work/server.log"; exit 1; }
"${as[@]}" "$bindir/createdb" -h "$work" -p 54329 -U scores scores
export FERRODUNE_TEST_PG_URL="postgresql://scores@/scores?host=$work&port=54329"
"$tests" --gtest_filter='*/postgres'
