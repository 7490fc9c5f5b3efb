#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# spritelib as another project uses it: built on its own from spritelib/
# (shared, then static), installed under a temporary prefix, and the README's
# example built against the install by an outside project, once through
# find_package (tests/spritelib_consumer) and once through pkg-config; and
# once more from the sources inside that project (add_subdirectory). Each
# program runs and must draw the same picture as the example of Tarvik's own
# build; none may need an SDL library or the framework.
# Usage: e2e_spritelib.sh PATH/TO/build/spritelib/spritelib_example
set -euo pipefail

reference=$1
root=$(cd "$(dirname "$0")/.." && pwd)
source "$(dirname "$0")/e2e_common.bash"
jobs=${TARVIK_TEST_JOBS:-2}
example="$root/spritelib/example/spritelib_example.cpp"

# The README's example is the example program's drawing, line for line.
sed -n '/^```cpp$/,/^```$/p' "$root/spritelib/README.md" | sed '1d;$d' > "$tmp/readme.cpp"
[ -s "$tmp/readme.cpp" ] || fail "spritelib/README.md shows no example"
while IFS= read -r line; do
  case $line in *fopen*|*fprintf*) continue ;; esac  # the example checks its writes
  grep -qF -- "$(sed 's/^ *//' <<< "$line")" "$example" || fail "the example program lacks the README's line: $line"
done < "$tmp/readme.cpp"

"$reference" "$tmp/reference.pgm" || fail "the reference example did not run"

# Needs no SDL library and nothing of the framework, only the C++ runtime.
check_needs() {
  local program=$1 what=$2
  ldd "$program" > "$tmp/ldd" || fail "ldd $program"
  if grep -qiE 'sdl|fontconfig|freetype|sqlite' "$tmp/ldd"; then fail "$what needs: $(cat "$tmp/ldd")"; fi
}

# run PROGRAM NAME: draws NAME.pgm, which must equal the reference picture.
run() {
  "$1" "$tmp/$2.pgm" || fail "$2 did not run"
  cmp -s "$tmp/reference.pgm" "$tmp/$2.pgm" || fail "$2 draws another picture than the example"
}

for kind in shared static; do
  shared=OFF; [ $kind = shared ] && shared=ON
  prefix="$tmp/$kind/prefix"
  cmake -S "$root/spritelib" -B "$tmp/$kind/build" -DBUILD_SHARED_LIBS=$shared -DCMAKE_INSTALL_PREFIX="$prefix" \
    > "$tmp/log" 2>&1 || fail "configure spritelib ($kind): $(cat "$tmp/log")"
  cmake --build "$tmp/$kind/build" -j "$jobs" --target spritelib > "$tmp/log" 2>&1 ||
    fail "build spritelib ($kind): $(cat "$tmp/log")"
  cmake --install "$tmp/$kind/build" > "$tmp/log" 2>&1 || fail "install spritelib ($kind): $(cat "$tmp/log")"

  libdir=$(dirname "$(find "$prefix" -name spritelib.pc)")/..
  if [ $kind = shared ]; then
    [ -L "$libdir/libspritelib.so" ] || fail "no libspritelib.so link installed"
    soname=$(readelf -d "$libdir/libspritelib.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
    [ "$soname" = libspritelib.so.1 ] || fail "the library's SONAME is '$soname'"
    [ -f "$libdir/libspritelib.so.1.0.0" ] || fail "no libspritelib.so.1.0.0"
    # It exports exactly what its header declares (outside the framework's
    # part): no internal namespace, no standard library instantiation.
    awk '/^#if defined\(SPRITELIB_WITH_OSP\)/ { skip = 1 } !skip { print } /^#endif/ { skip = 0 }' \
      "$root/spritelib/spritelib.h" | grep -v '^ *//' > "$tmp/header"
    { sed -n 's/^extern [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)\(\[[^]]*\]\)*;.*/\1/p' "$tmp/header"
      grep -oE '^[A-Za-z_][A-Za-z0-9_ *&:]*[ *&][A-Za-z_][A-Za-z0-9_]*\(' "$tmp/header" |
        sed -E 's/.*[ *&]([A-Za-z_][A-Za-z0-9_]*)\($/\1/'; } | sort -u > "$tmp/declared"
    nm -D --defined-only -C "$libdir/libspritelib.so" | cut -d' ' -f3- | sed 's/(.*//' | sort -u > "$tmp/exported"
    diff "$tmp/declared" "$tmp/exported" > "$tmp/exports.diff" ||
      fail "the shared library's exports differ from its header's names (< header only, > exported only): $(cat "$tmp/exports.diff")"
  else
    [ -f "$libdir/libspritelib.a" ] || fail "no libspritelib.a installed"
  fi

  cmake -S "$root/tests/spritelib_consumer" -B "$tmp/$kind/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DEXAMPLE="$example" > "$tmp/log" 2>&1 || fail "find_package(spritelib) ($kind): $(cat "$tmp/log")"
  cmake --build "$tmp/$kind/consumer" > "$tmp/log" 2>&1 || fail "the consumer ($kind) did not build: $(cat "$tmp/log")"
  check_needs "$tmp/$kind/consumer/consumer" "the find_package program ($kind)"
  run "$tmp/$kind/consumer/consumer" "cmake-$kind"

  flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs spritelib) || fail "pkg-config spritelib ($kind)"
  [ "$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --modversion spritelib)" = 1.0.0 ] || fail "spritelib.pc is not 1.0.0"
  # shellcheck disable=SC2086
  g++ -std=c++17 -o "$tmp/$kind/pc-example" "$example" $flags || fail "the pkg-config build ($kind) failed"
  if [ $kind = shared ]; then
    grep -q 'libspritelib.so.1' <(LD_LIBRARY_PATH="$libdir" ldd "$tmp/$kind/pc-example") ||
      fail "the pkg-config program does not use libspritelib.so.1"
  fi
  LD_LIBRARY_PATH="$libdir" check_needs "$tmp/$kind/pc-example" "the pkg-config program ($kind)"
  LD_LIBRARY_PATH="$libdir" run "$tmp/$kind/pc-example" "pkg-config-$kind"
done

# Its sources inside another project's tree (add_subdirectory).
cmake -S "$root/tests/spritelib_consumer" -B "$tmp/subdirectory" -DSPRITELIB_SOURCE="$root/spritelib" \
  -DEXAMPLE="$example" > "$tmp/log" 2>&1 || fail "add_subdirectory(spritelib): $(cat "$tmp/log")"
cmake --build "$tmp/subdirectory" -j "$jobs" --target consumer > "$tmp/log" 2>&1 ||
  fail "the add_subdirectory consumer did not build: $(cat "$tmp/log")"
check_needs "$tmp/subdirectory/consumer" "the add_subdirectory program"
run "$tmp/subdirectory/consumer" subdirectory

# Another major version is refused.
mkdir -p "$tmp/old"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(old LANGUAGES CXX)\nfind_package(spritelib 2 REQUIRED)\n' \
  > "$tmp/old/CMakeLists.txt"
if cmake -S "$tmp/old" -B "$tmp/old/build" -DCMAKE_PREFIX_PATH="$tmp/shared/prefix" > "$tmp/log" 2>&1; then
  fail "find_package(spritelib 2) accepted version 1.0.0"
fi
echo "spritelib: ok"
