#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, then the installed game started
# headless from a read-only copy: everything it writes must land in the
# user's XDG folders, nothing in the copy or the working folder.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
p="$work/prefix"
for f in bin/ferrodune bin/ferrodune-headless share/ferrodune/data/system/fonts.fnt \
  share/applications/org.ferrodune.Ferrodune.desktop share/metainfo/org.ferrodune.Ferrodune.metainfo.xml; do
  [ -e "$p/$f" ] || fail "not installed: $f"
done
for size in 16 24 32 48 64 128 256; do
  icon="$p/share/icons/hicolor/${size}x${size}/apps/ferrodune.png"
  [ -s "$icon" ] || fail "no ${size}px icon"
  file "$icon" | grep -q "$size x $size" || fail "the ${size}px icon is $(file -b "$icon")"
done
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$p/share/metainfo/org.ferrodune.Ferrodune.metainfo.xml" >"$work/as.txt" 2>&1 ||
    { cat "$work/as.txt"; fail "metainfo does not validate"; }
fi
[ -z "$(find "$p/share/ferrodune/data" -iname 'replay*')" ] || fail "the install carries replay maps or scripts"
ls "$p/share/ferrodune/data" | grep -qE '^(profiles\.list|current_profile|gamecfg\.ini\..*)$' &&
  fail "the install carries a profile of the build folder"

"$p/bin/ferrodune" --version | grep -qx "ferrodune [0-9.]*" || fail "--version"
"$p/bin/ferrodune" --help | grep -q "usage: ferrodune" || fail "--help"
if "$p/bin/ferrodune" --bogus >/dev/null 2>&1; then fail "an unknown argument is accepted"; fi

# A read-only copy, as a package manager leaves it.
cp -a "$p" "$work/ro"
chmod -R a-w "$work/ro"
mkdir -p "$work/cwd" "$work/home"
touch "$work/marker"
(cd "$work/cwd" && HOME="$work/home" XDG_DATA_HOME="$work/xdg-data" XDG_STATE_HOME="$work/xdg-state" \
  "$work/ro/bin/ferrodune-headless" --ticks 40 --profile Pilot >"$work/out.txt") || { cat "$work/out.txt"; fail "headless run"; }
grep -q "screen=MainMenu" "$work/out.txt" || fail "did not reach the main menu: $(cat "$work/out.txt")"
user="$work/xdg-data/ferrodune/data"
[ -f "$user/gamecfg.ini.Pilot" ] && [ ! -L "$user/gamecfg.ini.Pilot" ] || fail "settings not in the user's folder"
[ -f "$user/configkey.ini" ] && [ ! -L "$user/configkey.ini" ] || fail "key bindings not in the user's folder"
[ -L "$user/system/fonts.fnt" ] || fail "shipped data not linked into the user's folder"
grep -q "Log started" "$work/xdg-state/ferrodune/log.txt" || fail "no log in XDG_STATE_HOME"
[ -z "$(ls -A "$work/cwd")" ] || fail "wrote into the working folder: $(ls -A "$work/cwd")"
[ -z "$(find "$work/ro" -newer "$work/marker")" ] || fail "wrote into the read-only copy"

# A second start keeps the user's files and finds the shipped ones again.
echo "[display]" >"$user/gamecfg.ini.Pilot.keep" && cp "$user/gamecfg.ini.Pilot" "$work/settings.before"
(cd "$work/cwd" && HOME="$work/home" XDG_DATA_HOME="$work/xdg-data" XDG_STATE_HOME="$work/xdg-state" \
  "$work/ro/bin/ferrodune-headless" --ticks 10 --profile Pilot >/dev/null) || fail "second run"
cmp -s "$user/gamecfg.ini.Pilot" "$work/settings.before" || fail "the user's settings changed on a plain start"
echo "install and read-only start: ok"
