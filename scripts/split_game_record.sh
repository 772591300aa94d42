#!/usr/bin/env bash
# The game record keeps what a mission owns in one member, `mission` (a Mission),
# and the start-of-mission snapshot in `mission_load`. This rewrites code written
# against the old flat names (g.map, g->players, game.bombs, ...) to the grouped
# ones. It only rewrites old names, so running it again, or on code already
# written against the groups, changes nothing.
#   scripts/split_game_record.sh [DIR or FILE ...]   (default: src tests bench tools server fuzz)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[[ $# -gt 0 ]] || set -- "$root"/{src,tests,bench,tools,server,fuzz}

files=()
for arg in "$@"; do
  if [[ -f "$arg" ]]; then
    files+=("$arg")
  elif [[ -d "$arg" ]]; then
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$arg" -type f \( -name '*.cpp' -o -name '*.h' \
      -o -name '*.inc' -o -name '*.cc' -o -name '*.hpp' \) -print0)
  fi
done
[[ ${#files[@]} -gt 0 ]] || exit 0

# The names a Game goes by in our code (t.g, fresh.g and fuzz->g end in one of them).
# Members that moved into Mission, under their old names.
# Files are written only when something changed, so a clean tree keeps its
# timestamps and the next build stays warm.
perl -e '
  my $who = qr/\b(?:g|game|gg|g_)(?:\.|->)/;
  my $moved = qr/(?:map|players|bombs|blasts|path|dialog|tips|particles|fx|shadow_switch|droppings|worms|monsters|spawners|pools|attacks|score|counters)\b/;
  my $load = qr/(?:current_map|has_snapshot|snapshot_player|snapshot_score|snapshot_pending|snapshot_popup)\b/;
  for my $file (@ARGV) {
    open(my $in, "<", $file) or die "$file: $!";
    local $/;
    my $text = <$in>;
    close($in);
    my $old = $text;
    # The old `mission` (the load state) is `mission_load` now: by its fields, or bound to its type.
    $text =~ s/($who)mission\.(?=$load)/${1}mission_load./g;
    $text =~ s/(MissionLoadState\s*&\s*\w+\s*=\s*$who)mission\b(?![._\w])/${1}mission_load/g;
    $text =~ s/($who)(?=$moved)/${1}mission./g;
    next if $text eq $old;
    open(my $out, ">", "$file.split-tmp") or die "$file: $!";
    print $out $text;
    close($out) or die "$file: $!";
    rename("$file.split-tmp", $file) or die "$file: $!";
  }
' "${files[@]}"
