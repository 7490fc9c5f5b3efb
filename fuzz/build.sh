#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the fuzz targets (fuzz/fuzz_*.cpp, see fuzz/CMakeLists.txt) with
# clang's libFuzzer in build-fuzz/. Installs clang and its runtime first
# when they are missing.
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

cmake -S fuzz -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-g -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" > /dev/null
for source in fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  cmake --build "$BUILD" -j "$JOBS" --target "$name"
  echo "built $BUILD/$name"
done
