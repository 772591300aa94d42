#!/usr/bin/env bash
# A short loopback load on a temporary SQLite store: every request must be answered.
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$1" --db "$work/load.sqlite" --requests 2000 --clients 16 --write-percent 20
