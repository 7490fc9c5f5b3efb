#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the Debian packages from the build tree (tarvik, tarvik-dbgsym,
# libspritelib-dev), checks what they hold and what they depend on, extracts
# the game into a temporary folder and plays it headless from there, as its
# menu entry starts it: it must find its resources relative to itself. The
# executable must be hardened (hardening-check) and stripped, its debug
# symbols in tarvik-dbgsym under its build id; lintian must report neither
# an error nor a warning.
# Usage: e2e_package.sh PATH/TO/build/app/tarvik RES_DIR
set -euo pipefail

exe=$1
build=$(cd "$(dirname "$exe")/.." && pwd)
source "$(dirname "$0")/e2e_common.bash"

version=$(game_version "$exe")
deb="$tmp/out/tarvik_${version}_amd64.deb"
dbgsym="$tmp/out/tarvik-dbgsym_${version}_amd64.deb"
dev="$tmp/out/libspritelib-dev_${version}_amd64.deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" > "$tmp/cpack.log" 2>&1 || fail "cpack: $(cat "$tmp/cpack.log")"
for f in "$deb" "$dbgsym" "$dev"; do [ -f "$f" ] || fail "no $f: $(ls "$tmp/out")"; done

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<< "$depends" | sed 's/^ *//; s/ .*//')
# The PNGs are read by libpng and the sounds by libmpg123 and SDL itself;
# fontconfig is opened only for its look-up, so it is named by hand.
for lib in libsdl2-2.0-0 libpng16-16 libmpg123-0 libsdl2-ttf-2.0-0 libsqlite3-0 libfontconfig1 \
           fonts-dejavu-core; do
  grep -qx "$lib" <<< "$names" || fail "Depends lacks $lib: $depends"
done
# SDL2_mixer and SDL2_image would bring FluidSynth, libjpeg, libtiff and
# more into every run: not linked.
for lib in libsdl2-mixer-2.0-0 libsdl2-image-2.0-0; do
  ! grep -qx "$lib" <<< "$names" || fail "Depends names $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
# Each package its own synopsis (the Description's first line).
# (sed and grep read to the end: an early exit would end the writer with
# SIGPIPE, which pipefail takes for a failure.)
synopsis() { dpkg-deb -f "$1" Description | sed -n 1p; }
for pair in "$deb|^hoop-shooting arcade game$" "$dbgsym|^debug symbols for tarvik$" \
            "$dev|^sprite and raster library .*\\(development files\\)$"; do
  file=${pair%%|*} want=${pair#*|}
  synopsis "$file" | grep -E "$want" > /dev/null || fail "$(basename "$file"): the synopsis is '$(synopsis "$file")', not /$want/"
done

# The same packages, byte for byte, whatever the umask of the one who packs
# them, and with Debian's modes: an install readable by every user.
for mask in 077 002; do
  (umask $mask && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/umask$mask" > "$tmp/cpack$mask.log" 2>&1) ||
    fail "cpack under umask $mask: $(cat "$tmp/cpack$mask.log")"
  for f in "$tmp"/out/*.deb; do
    cmp -s "$f" "$tmp/umask$mask/$(basename "$f")" || fail "$(basename "$f") differs when packed under umask $mask"
  done
done
if dpkg-deb -c "$deb" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/' | grep . > "$tmp/modes"; then
  fail "entries with other modes than 0755/0644: $(cat "$tmp/modes")"
fi

dpkg-deb -x "$deb" "$tmp/root"
for f in usr/games/tarvik usr/share/tarvik/res/background1.png usr/share/applications/org.tarvik.tarvik.desktop \
         usr/share/metainfo/org.tarvik.tarvik.metainfo.xml usr/share/man/man6/tarvik.6.gz \
         usr/share/doc/tarvik/copyright usr/share/doc/tarvik/changelog.gz; do
  [ -e "$tmp/root/$f" ] || fail "not in the package: $f"
done
for size in 16 32 48 64 128 256 512; do
  icon="$tmp/root/usr/share/icons/hicolor/${size}x${size}/apps/org.tarvik.tarvik.png"
  [ -e "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ] ||
    fail "the ${size}x${size} icon has another size"
done
grep -q 'Zlib' "$tmp/root/usr/share/doc/tarvik/copyright" || fail "the copyright file names no licence"
grep -q '^License: CC0-1.0' "$tmp/root/usr/share/doc/tarvik/copyright" || fail "the copyright file lacks the metainfo's CC0"
# (grep reads to the end, without -q: an early exit would end the writer
# with SIGPIPE, which pipefail takes for "not found".)
if dpkg-deb -c "$deb" | grep -E 'usr/(include|lib/debug)/|libspritelib' > /dev/null; then
  fail "the game's package holds library or debug files: $(dpkg-deb -c "$deb" | grep -E 'include|debug|spritelib')"
fi

game="$tmp/root/usr/games/tarvik"
# Every hardening feature of dpkg-buildflags; hardening-check fails on any
# one missing. (Control-flow protection is not among Debian 12's flags and
# is not asked for.) The sanitizer build is not hardened (cmake/Hardening.cmake)
# and skips this.
if [ "${TARVIK_HARDENED:-}" = ON ]; then
  hardening-check --nocfprotection "$game" > "$tmp/hardening.log" 2>&1 ||
    fail "the packaged executable is not hardened: $(cat "$tmp/hardening.log")"
else
  echo "package: not a hardened build (TARVIK_HARDENED=${TARVIK_HARDENED:-}), hardening-check skipped"
fi
if readelf -S "$game" | grep '\.debug_info' > /dev/null; then fail "the packaged executable is not stripped"; fi
# Built for /usr (as `make package` builds), it names no other prefix.
if [ "${TARVIK_INSTALL_PREFIX:-}" = /usr ] && strings "$game" | grep -F /usr/local > /dev/null; then
  fail "the packaged executable names /usr/local: built for another prefix"
fi

# The debug symbols are the executable's, by its build id.
id=$(readelf -n "$game" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')
[ -n "$id" ] || fail "the packaged executable has no build id"
dpkg-deb -x "$dbgsym" "$tmp/dbgsym"
debug="$tmp/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
[ -f "$debug" ] || fail "tarvik-dbgsym lacks $debug: $(dpkg-deb -c "$dbgsym")"
readelf -S "$debug" 2> /dev/null | grep -q '\.debug_info' || fail "$debug holds no debug information"
[ "$(readelf -n "$debug" 2> /dev/null | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')" = "$id" ] || fail "the symbols have another build id"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "tarvik (= $version)" ] || fail "tarvik-dbgsym depends on: $(dpkg-deb -f "$dbgsym" Depends)"

# The library's package: static library, headers, CMake and pkg-config files.
dpkg-deb -x "$dev" "$tmp/dev"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for f in usr/include/spritelib/spritelib.h usr/include/spritelib/spritelib_osp.h "usr/lib/$multiarch/libspritelib.a" \
         "usr/lib/$multiarch/pkgconfig/spritelib.pc" "usr/lib/$multiarch/cmake/spritelib/spritelibConfig.cmake" \
         "usr/lib/$multiarch/cmake/spritelib/spritelibConfigVersion.cmake" usr/share/doc/libspritelib-dev/copyright; do
  [ -e "$tmp/dev/$f" ] || fail "not in libspritelib-dev: $f"
done
grep -q 'SPRITELIB_WITH_OSP' "$tmp/dev/usr/include/spritelib/spritelib_osp.h" || fail "the library's headers are not its own"
if nm -C "$tmp/dev/usr/lib/$multiarch/libspritelib.a" 2> /dev/null | grep -E ' U .*(Osp::|SDL_)' > /dev/null; then
  fail "the packaged library needs the framework"
fi

# Plays two frames from an unrelated folder, with nothing pointing at res/,
# started as the menu entry's Exec says with /usr/games on the PATH.
exec_line=$(sed -n 's/^Exec=//p' "$tmp/root/usr/share/applications/org.tarvik.tarvik.desktop")
[ -n "$exec_line" ] || fail "the menu entry has no Exec"
play() {
  mkdir "$tmp/$1"
  # shellcheck disable=SC2086
  (cd "$tmp/$1" && env -u TARVIK_RES -u TARVIK_HOME PATH="$tmp/root/usr/games:/usr/bin:/bin" $exec_line --headless \
      --frames 2 --home "$tmp/$1/home" --screenshot "$tmp/$1/shot.png" 2> "$tmp/$1/stderr")
}
play run || fail "the extracted game did not run: $(cat "$tmp/run/stderr")"
[ -s "$tmp/run/shot.png" ] || fail "the extracted game drew nothing"
# It must have read the extracted files, not an install elsewhere.
rm "$tmp/root/usr/share/tarvik/res/playAgain.png"
if play incomplete; then fail "the game ran without the extracted playAgain.png"; fi
grep -q 'playAgain.png' "$tmp/incomplete/stderr" || fail "the missing file is not named: $(cat "$tmp/incomplete/stderr")"

lintian --fail-on error,warning "$deb" "$dbgsym" "$dev" > "$tmp/lintian.log" 2>&1 || fail "lintian: $(cat "$tmp/lintian.log")"

# The board server's package: the program, a sandboxed unit with a dynamic
# user and a state folder, the game's own version beside it.
server="$tmp/out/tarvik-server_${version}_amd64.deb"
[ -f "$server" ] || fail "no $server: $(ls "$tmp/out")"
dpkg-deb -f "$server" Depends | grep -q "^tarvik (= $version)" || fail "tarvik-server depends on: $(dpkg-deb -f "$server" Depends)"
dpkg-deb -x "$server" "$tmp/server"
unit="$tmp/server/usr/lib/systemd/system/tarvik-server.service"
[ -f "$unit" ] || fail "tarvik-server holds no unit: $(dpkg-deb -c "$server")"
for line in DynamicUser=yes StateDirectory=tarvik-server ProtectSystem=strict NoNewPrivileges=yes PrivateTmp=yes \
    ExecStart=/usr/sbin/tarvik-server; do
  grep -q "^$line" "$unit" || fail "the unit lacks $line"
done
"$tmp/server/usr/sbin/tarvik-server" --help | grep -q -- '--data DIR' || fail "the packaged server does not run"
lintian --fail-on error,warning "$server" > "$tmp/lintian-server.log" 2>&1 || fail "lintian: $(cat "$tmp/lintian-server.log")"
echo "package: ok"
