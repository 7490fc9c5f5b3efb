#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the committed tree (HEAD) twice, in two folders of different names
# and depths, as `make package` builds it (hardened, for the prefix /usr),
# and requires the two executables, debug information included, and the
# three Debian packages to be byte-identical. File times in the packages
# are the commit's (SOURCE_DATE_EPOCH). Then builds the game once more
# without hardening and requires a scripted headless game (the demo bot,
# seeded) to leave the same trace, byte for byte, as the hardened build.
# Uncommitted changes are not part of any build.
# Usage: tools/repro-check.sh   (JOBS=N sets the parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)

commit=$(git rev-parse --short HEAD)
one="$tmp/one/tarvik"
two="$tmp/second/folder/tarvik-$commit"
plain="$tmp/plain/tarvik"
# build SOURCE [CMAKE SETTINGS...]: the game of HEAD in SOURCE/build.
build() {
  local src=$1
  shift
  mkdir -p "$src"
  git archive HEAD | tar -x -C "$src"
  cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
    -DTARVIK_BUILD_BENCH=OFF "$@" > "$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; exit 1; }
  cmake --build "$src/build" -j "$jobs" > "$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; exit 1; }
}
for src in "$one" "$two"; do
  build "$src"
  (cd "$src/build" && cpack -G DEB -B "$src/packages" > "$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
done

# compare WHAT A B: fails, showing where, unless the files are the same.
compare() {
  if ! cmp -s "$2" "$3"; then
    echo "repro-check: FAILED, the two builds of $commit give different $1:" >&2
    cmp -l "$2" "$3" | head -5 >&2 || true
    if [[ $2 == *.deb ]]; then
      diff <(dpkg-deb -c "$2") <(dpkg-deb -c "$3") >&2 || true
    else
      # Which sections differ, for a first look.
      diff <(readelf -S -W "$2") <(readelf -S -W "$3") >&2 || true
    fi
    exit 1
  fi
}
compare executables "$one/build/app/tarvik" "$two/build/app/tarvik"
# Built for /usr, the executable falls back to /usr's resources, no other.
if strings "$one/build/app/tarvik" | grep -F /usr/local > /dev/null; then
  echo "repro-check: FAILED, the executable built for /usr names /usr/local" >&2
  exit 1
fi
debs=$(cd "$one/packages" && ls ./*.deb)
# Each package by name, so that one missing or one more is told.
want="libspritelib-dev tarvik tarvik-dbgsym tarvik-server"
got=$(for deb in $debs; do deb=${deb#./}; echo "${deb%%_*}"; done | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || { echo "repro-check: FAILED, expected the packages $want, got: $got" >&2; exit 1; }
for deb in $debs; do compare "${deb#./}" "$one/packages/$deb" "$two/packages/$deb"; done
echo "repro-check: $commit built in $one and $two gives the same executable" \
     "($(sha256sum < "$one/build/app/tarvik" | cut -c1-16)) and the same packages:"
(cd "$one/packages" && sha256sum ./*.deb | sed 's|  \./|  |; s/^\(.\{16\}\)[^ ]*/  \1/')

# The hardening flags must not change the game: the same trace without them.
build "$plain" -DTARVIK_HARDEN=OFF
if readelf -d "$plain/build/app/tarvik" | grep BIND_NOW > /dev/null; then
  echo "repro-check: FAILED, the build without hardening is hardened" >&2
  exit 1
fi
for src in "$one" "$plain"; do
  "$src/build/app/tarvik" --headless --autoplay --seed 20 --frames 2800 --trace "$src/trace.jsonl" \
    --home "$src/home" > /dev/null
done
[ "$(wc -l < "$one/trace.jsonl")" -eq 2800 ] || { echo "repro-check: FAILED, the trace is short" >&2; exit 1; }
compare "traces hardened and not" "$one/trace.jsonl" "$plain/trace.jsonl"
echo "repro-check: the hardened and the plain build play the same game (2800 frames," \
     "trace $(sha256sum < "$one/trace.jsonl" | cut -c1-16))"
