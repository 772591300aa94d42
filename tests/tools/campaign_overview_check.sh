#!/usr/bin/env bash
# The committed docs/campaign.md is what mapcheck writes from the story map sources
# and the figures measured by play now:
#   campaign_overview_check.sh MAPCHECK DATA_DIR DOC SOURCE.toml...
# (the data folder holds the dialog scripts whose lines introduce creatures)
set -euo pipefail
mapcheck="${1:?mapcheck}" data="${2:?data}" doc="${3:?doc}"
shift 3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The figures measured by play (scripts/bot_campaign.sh) sit beside the page.
played="$(dirname "$doc")/campaign_played.txt"
"$mapcheck" --overview "$work/campaign.md" --plot "$work/campaign_curve.png" --played "$played" --data "$data" "$@"
diff -u "$doc" "$work/campaign.md" || {
  echo "docs/campaign.md is stale: cmake --build <build> --target campaign_overview"
  exit 1
}
echo ok
