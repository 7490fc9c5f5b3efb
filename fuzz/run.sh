#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the fuzz targets, then runs each for FUZZ_SECONDS (default 60) on
# its corpus in build-fuzz/corpus/NAME (kept between runs), seeded from the
# committed fuzz/corpus/NAME when there is one. Extra arguments go to
# libFuzzer, e.g. -seed=N or -jobs=2. A crash leaves its input in
# build-fuzz/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
bash fuzz/build.sh
for target in "$BUILD"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$BUILD/corpus/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "fuzzing $name for ${FUZZ_SECONDS:-60} s"
  "$target" -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 -artifact_prefix="$BUILD/$name-" "$@" \
    "$BUILD/corpus/$name" "${seeds[@]}"
done
