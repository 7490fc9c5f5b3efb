#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer: the library (and the
# platform core it links) with AddressSanitizer, UndefinedBehaviorSanitizer
# and coverage instrumentation in build-fuzz/, then each fuzz/fuzz_*.cpp
# linked against it. Installs clang and its runtime first when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

bash tools/install-deps.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "Installing clang and its fuzzer runtime"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

cmake -S . -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-g -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DTARVIK_SANITIZE=ON \
  -DTARVIK_BUILD_BENCH=OFF -DBUILD_TESTING=OFF > /dev/null
cmake --build "$BUILD" -j "$JOBS" --target spritelib

libs=$(pkg-config --libs sdl2 SDL2_image SDL2_ttf)
for source in fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  clang++ -std=c++17 -g -O1 -Wall -Wextra -ffp-contract=off \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Ispritelib -Iplatform -Itests "$source" \
    "$BUILD/spritelib/libspritelib.a" "$BUILD/platform/libosp_core.a" $libs -o "$BUILD/$name"
  echo "built $BUILD/$name"
done
