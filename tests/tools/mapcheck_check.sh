#!/usr/bin/env bash
# mapcheck against its fixtures and the shipped maps:
#   mapcheck_check.sh MAPCHECK DATA_DIR FIXTURE_DIR SHIPPED_MAP...
# A fixture named RULE.CASE.toml must fail with RULE and nothing else;
# passes.CASE.toml must pass; missing-map only warns until --strict-chain.
# A folder RULE.CASE/ is a small campaign: its maps are checked together.
set -uo pipefail
mapcheck="${1:?mapcheck}" data="${2:?data}" fixtures="${3:?fixtures}"
shift 3
shipped=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL $1"; sed 's/^/    /' "$work/err"; fail=1; }

for f in "$fixtures"/*.toml "$fixtures"/*/; do
  name="$(basename "$f" .toml)" rule="${name%%.*}"
  if [ -d "$f" ]; then set -- "$f"/*.toml; else set -- "$f"; fi
  "$mapcheck" --data "$data" "$@" 2>"$work/err"
  status=$?
  case "$rule" in
    passes)
      [ "$status" -eq 0 ] && ! grep -v '^warning: ' "$work/err" | grep -q . || bad "$name: should pass" ;;
    missing-map)
      { [ "$status" -eq 0 ] && grep -q "^warning: .*: missing-map: " "$work/err"; } || bad "$name: should only warn"
      "$mapcheck" --strict-chain --data "$data" "$f" 2>"$work/err"
      { [ $? -eq 1 ] && grep -q "^${name}:[0-9,-]*: missing-map: " "$work/err"; } || bad "$name: strict should fail" ;;
    *)
      errors="$(grep -v -e '^warning: ' -e '^mapcheck: ' "$work/err")"
      others="$(printf '%s\n' "$errors" | grep -v ": $rule: ")"
      { [ "$status" -eq 1 ] && [ -n "$errors" ] && [ -z "$others" ]; } || bad "$name: should fail with $rule only" ;;
  esac
done

# Every shipped map passes as the data build checks it.
"$mapcheck" --data "$data" ${FERRODUNE_MAPCHECK_WARN:-} "${shipped[@]}" 2>"$work/err" || bad "a shipped map"
[ "$fail" -eq 0 ] && echo "ok: $(ls -d "$fixtures"/*.toml "$fixtures"/*/ | wc -l) fixtures, ${#shipped[@]} shipped maps"
exit "$fail"
