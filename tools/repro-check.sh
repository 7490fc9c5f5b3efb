#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the committed tree (HEAD) twice, in two folders of different names
# and depths, and requires the two executables to be byte-identical, debug
# information included. Uncommitted changes are not part of either build.
# Usage: tools/repro-check.sh   (JOBS=N sets the parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

commit=$(git rev-parse --short HEAD)
one="$tmp/one/tarvik"
two="$tmp/second/folder/tarvik-$commit"
for src in "$one" "$two"; do
  mkdir -p "$src"
  git archive HEAD | tar -x -C "$src"
  # The build type `make package` ships.
  cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DTARVIK_BUILD_BENCH=OFF \
    > "$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; exit 1; }
  cmake --build "$src/build" -j "$jobs" --target tarvik > "$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; exit 1; }
done

a="$one/build/app/tarvik" b="$two/build/app/tarvik"
if cmp -s "$a" "$b"; then
  echo "repro-check: $commit built in $one and $two gives the same executable ($(sha256sum < "$a" | cut -c1-16))"
else
  echo "repro-check: FAILED, the two builds of $commit differ:" >&2
  cmp -l "$a" "$b" | head -5 >&2
  # Which sections differ, for a first look.
  for f in "$a" "$b"; do readelf -S -W "$f" > "$f.sections"; done
  diff "$a.sections" "$b.sections" >&2 || true
  exit 1
fi
