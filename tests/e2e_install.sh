#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the build into a temporary prefix laid out as a home folder
# (~/.local) and plays the installed game headless, started as its menu
# entry's Exec says with the prefix's bin/ on the PATH: it must find its
# resources without options, also after the whole prefix has moved, and it
# must read them from the install (a file taken out of the install is
# missed, and named). A plain install holds neither the library's
# development files nor the debug symbols (those are packages of their own).
# Usage: e2e_install.sh PATH/TO/build/app/tarvik RES_DIR
set -euo pipefail

exe=$1
build=$(cd "$(dirname "$exe")/.." && pwd)
source "$(dirname "$0")/e2e_common.bash"

home="$tmp/home"
cmake --install "$build" --prefix "$home/.local" > "$tmp/install.log" || fail "cmake --install: $(cat "$tmp/install.log")"
mv "$home/.local" "$tmp/prefix"

desktop=share/applications/org.tarvik.tarvik.desktop
for f in bin/tarvik share/tarvik/res/background1.png share/tarvik/res/pip.wav share/tarvik/res/tarvik.png \
         $desktop share/icons/hicolor/64x64/apps/org.tarvik.tarvik.png share/man/man6/tarvik.6.gz; do
  [ -e "$tmp/prefix/$f" ] || fail "not installed: $f"
done
[ -x "$tmp/prefix/bin/tarvik" ] || fail "the installed game is not executable"
[ ! -e "$tmp/prefix/games" ] || fail "a prefix other than /usr got games/: $(ls "$tmp/prefix/games")"
if grep -E '/(include|debug)/|spritelib' "$build/install_manifest.txt"; then
  fail "a plain install holds the library's or the debug files"
fi
[ ! -e "$tmp/prefix/share/tarvik/res/README.md" ] || fail "the resources' README was installed"
exec_line=$(sed -n 's/^Exec=//p' "$tmp/prefix/$desktop")
[ -n "$exec_line" ] || fail "the menu entry has no Exec"

# Plays two frames from an unrelated folder, with nothing pointing at res/,
# started by the menu entry's command with only the prefix's bin/ and the
# system's folders on the PATH.
play() {
  local prefix=$1 name=$2
  mkdir -p "$tmp/$name"
  # shellcheck disable=SC2086
  (cd "$tmp/$name" && env -u TARVIK_RES -u TARVIK_HOME PATH="$prefix/bin:/usr/bin:/bin" $exec_line --headless \
      --frames 2 --home "$tmp/$name/home" --screenshot "$tmp/$name/shot.png" 2> "$tmp/$name/stderr")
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

# The uninstall removes every installed file and the game's own folders,
# and leaves the player's data (which a ~/.local prefix keeps under
# share/tarvik too) and what else the prefix holds.
again="$tmp/again/.local"
cmake --install "$build" --prefix "$again" > "$tmp/install.log" || fail "cmake --install: $(cat "$tmp/install.log")"
cp "$build/install_manifest.txt" "$tmp/installed-files.txt"
mkdir -p "$again/share/tarvik" "$again/share/applications"
echo "the player's scores" > "$again/share/tarvik/Tarvik.Db"
echo "another program's entry" > "$again/share/applications/other.desktop"
bash "$(dirname "$0")/../tools/uninstall.sh" "$tmp/installed-files.txt" > "$tmp/uninstall.log" 2>&1 ||
  fail "uninstall: $(cat "$tmp/uninstall.log")"
while IFS= read -r f || [ -n "$f" ]; do
  [ ! -e "$f" ] && [ ! -L "$f" ] || fail "uninstall left $f"
done < "$build/install_manifest.txt"
for d in share/tarvik/res share/doc/tarvik; do [ ! -e "$again/$d" ] || fail "uninstall left the folder $d"; done
[ -f "$again/share/tarvik/Tarvik.Db" ] || fail "uninstall removed the player's data"
[ -f "$again/share/applications/other.desktop" ] || fail "uninstall removed another program's file"
if bash "$(dirname "$0")/../tools/uninstall.sh" "$tmp/installed-files.txt" 2> "$tmp/second.log"; then
  fail "a second uninstall without a list did not fail"
fi
grep -q "nothing was installed" "$tmp/second.log" || fail "the second uninstall said: $(cat "$tmp/second.log")"

echo "install: ok"
