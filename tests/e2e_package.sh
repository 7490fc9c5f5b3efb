#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the Debian package from the build tree, checks what it holds and
# what it depends on, extracts it into a temporary folder and plays the
# extracted game headless from there: it must find its resources relative
# to itself. lintian must report no error.
# Usage: e2e_package.sh PATH/TO/build/app/tarvik RES_DIR
set -euo pipefail

exe=$1
build=$(cd "$(dirname "$exe")/.." && pwd)
source "$(dirname "$0")/e2e_common.bash"

version=$(game_version "$exe")
deb="$tmp/out/tarvik_${version}_amd64.deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" > "$tmp/cpack.log" 2>&1 || fail "cpack: $(cat "$tmp/cpack.log")"
[ -f "$deb" ] || fail "no $deb: $(ls "$tmp/out")"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<< "$depends" | sed 's/^ *//; s/ .*//')
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libfontconfig1 \
           fonts-dejavu-core; do
  grep -qx "$lib" <<< "$names" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

dpkg-deb -x "$deb" "$tmp/root"
for f in usr/games/tarvik usr/share/tarvik/res/background1.png usr/share/applications/org.tarvik.Tarvik.desktop \
         usr/share/metainfo/org.tarvik.Tarvik.metainfo.xml usr/share/man/man6/tarvik.6.gz \
         usr/share/doc/tarvik/copyright usr/share/doc/tarvik/changelog.gz; do
  [ -e "$tmp/root/$f" ] || fail "not in the package: $f"
done
for size in 16 32 48 64 128 256 512; do
  icon="$tmp/root/usr/share/icons/hicolor/${size}x${size}/apps/org.tarvik.Tarvik.png"
  [ -e "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ] ||
    fail "the ${size}x${size} icon has another size"
done
grep -q 'Zlib' "$tmp/root/usr/share/doc/tarvik/copyright" || fail "the copyright file names no licence"

# Plays two frames from an unrelated folder, with nothing pointing at res/.
play() {
  mkdir "$tmp/$1"
  (cd "$tmp/$1" && env -u TARVIK_RES -u TARVIK_HOME "$tmp/root/usr/games/tarvik" --headless --frames 2 \
      --home "$tmp/$1/home" --screenshot "$tmp/$1/shot.png" 2> "$tmp/$1/stderr")
}
play run || fail "the extracted game did not run: $(cat "$tmp/run/stderr")"
[ -s "$tmp/run/shot.png" ] || fail "the extracted game drew nothing"
# It must have read the extracted files, not an install elsewhere.
rm "$tmp/root/usr/share/tarvik/res/playAgain.png"
if play incomplete; then fail "the game ran without the extracted playAgain.png"; fi
grep -q 'playAgain.png' "$tmp/incomplete/stderr" || fail "the missing file is not named: $(cat "$tmp/incomplete/stderr")"

lintian --fail-on error "$deb" > "$tmp/lintian.log" 2>&1 || fail "lintian: $(cat "$tmp/lintian.log")"
echo "package: ok"
