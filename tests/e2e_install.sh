#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the build into a temporary prefix and plays the installed game
# headless: it must find its resources without options, also after the
# whole prefix has moved, and it must read them from the install (a file
# taken out of the install is missed, and named).
# Usage: e2e_install.sh PATH/TO/build/app/tarvik RES_DIR
set -euo pipefail

exe=$1
build=$(cd "$(dirname "$exe")/.." && pwd)
source "$(dirname "$0")/e2e_common.bash"

cmake --install "$build" --prefix "$tmp/prefix" > "$tmp/install.log" || fail "cmake --install: $(cat "$tmp/install.log")"

desktop=share/applications/org.tarvik.Tarvik.desktop
for f in games/tarvik share/tarvik/res/background1.png share/tarvik/res/pip.wav share/tarvik/res/tarvik.png \
         $desktop share/icons/hicolor/64x64/apps/org.tarvik.Tarvik.png share/man/man6/tarvik.6.gz; do
  [ -e "$tmp/prefix/$f" ] || fail "not installed: $f"
done
[ -x "$tmp/prefix/games/tarvik" ] || fail "the installed game is not executable"
[ ! -e "$tmp/prefix/share/tarvik/res/README.md" ] || fail "the resources' README was installed"
grep -qx 'Exec=tarvik' "$tmp/prefix/$desktop" || fail "the menu entry does not start tarvik"

# Plays two frames from an unrelated folder, with nothing pointing at res/.
play() {
  local prefix=$1 name=$2
  mkdir -p "$tmp/$name"
  (cd "$tmp/$name" && env -u TARVIK_RES -u TARVIK_HOME "$prefix/games/tarvik" --headless --frames 2 \
      --home "$tmp/$name/home" --screenshot "$tmp/$name/shot.png" 2> "$tmp/$name/stderr")
}

play "$tmp/prefix" installed || fail "the installed game did not run: $(cat "$tmp/installed/stderr")"
[ -s "$tmp/installed/shot.png" ] || fail "the installed game drew nothing"

mv "$tmp/prefix" "$tmp/moved"
play "$tmp/moved" moved || fail "the moved install did not run: $(cat "$tmp/moved/stderr")"

rm "$tmp/moved/share/tarvik/res/playAgain.png"
if play "$tmp/moved" incomplete; then
  fail "the game ran without the installed playAgain.png: it reads its resources from somewhere else"
fi
grep -q 'playAgain.png' "$tmp/incomplete/stderr" || fail "the missing file is not named: $(cat "$tmp/incomplete/stderr")"

echo "install: ok"
