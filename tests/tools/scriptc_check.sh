#!/usr/bin/env bash
# The data build's script check: a bad script fails with file and line and writes
# nothing; a good one is written with its comments blanked, line numbers kept.
#   scriptc_check.sh SCRIPTC
set -euo pipefail
scriptc="${1:?scriptc}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf 'block main\ntext hi\nfly away\nif $a\n}\ncmd goto elsewhere\ntext press {key:jump}\n' >"$work/bad.txt"
if "$scriptc" compile "$work/bad.txt" "$work/bad.out" 2>"$work/err"; then
  echo "a bad script passed"; exit 1
fi
for want in "bad.txt:1: block never closed" "bad.txt:3: unknown statement 'fly'" "bad.txt:6: no block 'elsewhere'" "bad.txt:7: unknown token '{key:jump}'"; do
  grep -qF "$want" "$work/err" || { echo "missing: $want"; cat "$work/err"; exit 1; }
done
[ ! -e "$work/bad.out" ] || { echo "a bad script was written"; exit 1; }

printf '// note\nblock main\ntext hi\n}\n' >"$work/good.txt"
"$scriptc" compile "$work/good.txt" "$work/good.out"
[ "$(cat "$work/good.out")" = "$(printf '\nblock main\ntext hi\n}')" ] || { echo "unexpected output"; cat "$work/good.out"; exit 1; }
echo ok
