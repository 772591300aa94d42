#!/usr/bin/env bash
# Short fuzzing pass for CI: every target for 10 seconds.
exec "$(dirname "$0")/run.sh" "${1:-10}"
