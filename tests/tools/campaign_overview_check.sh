#!/usr/bin/env bash
# The committed docs/campaign.md is what mapcheck writes from the story map sources now:
#   campaign_overview_check.sh MAPCHECK DOC SOURCE.toml...
set -euo pipefail
mapcheck="${1:?mapcheck}" doc="${2:?doc}"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$mapcheck" --overview "$work/campaign.md" "$@"
diff -u "$doc" "$work/campaign.md" || {
  echo "docs/campaign.md is stale: cmake --build <build> --target campaign_overview"
  exit 1
}
echo ok
