#!/usr/bin/env bash
# The first frame of every map, side by side in one picture: are the maps
# recognisable, readable, different? Built by the contact_sheet target.
#   scripts/contact_sheet.sh HEADLESS DATA_DIR OUT.png MAP.map...
# Each map starts as the menu starts it, in a linked copy of the data folder;
# a story map is started under the name Map_001.map, the one map a new
# profile may always play, so no progress is needed.
set -euo pipefail
headless="${1:?headless}" data="$(realpath "${2:?data}")" out="${3:?out.png}"
shift 3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -rs "$data" "$work/data"
shots=()
for map in "$@"; do
  name="$(basename "$map" .map)" folder="$(basename "$(dirname "$map")")"
  if [ "$folder" = single ]; then
    rm -f "$work/data/maps/single/Map_001.map"
    cp "$map" "$work/data/maps/single/Map_001.map"
    game_path='data\maps\single\Map_001.map'
  else
    game_path="data\\maps\\$folder\\$name.map"
  fi
  # Two fades of 21 ticks each, then the map in full light.
  "$headless" --data "$work/data" --profile sheet --ticks 50 --map "$game_path" \
    --screenshot "$work/$folder-$name.png" >/dev/null
  shots+=(-label "$folder/$name" "$work/$folder-$name.png")
done
montage "${shots[@]}" -tile 6x -geometry 400x300+6+6 -background '#202020' -fill '#e0e0e0' "$out.tmp.png"
mv "$out.tmp.png" "$out"
echo "contact sheet of $# maps: $out"
