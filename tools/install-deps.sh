#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the Debian packages the build needs, only when one is missing.
# Silent when everything is there; uses sudo when not root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libsqlite3-dev libgtest-dev libbenchmark-dev
  fonts-dejavu-core   # the TrueType face of the countdown, score and labels
  libfontconfig-dev   # finds that face wherever the system keeps it
  xvfb xauth          # a display for the window tests on machines without one
  libx11-dev          # the window host asks X what SDL does not tell (window manager, real size)
  libxtst-dev         # the window tests type on Xvfb's keyboard (XTest), as a player types
  openbox             # a small window manager, for the fullscreen test with one
  # The package and the files that describe the game, and their validators.
  dpkg-dev lintian appstream desktop-file-utils groff-base
  devscripts          # hardening-check, run on the packaged executable
  doxygen             # spritelib's API reference (make docs)
  netpbm              # enlarges the software-centre screenshots (dist/make-screenshots.sh)
  libcpp-httplib-dev  # the online board's HTTP client (and its TLS, through libssl-dev)
  nlohmann-json3-dev  # the board's JSON bodies
  strace              # lists the files a verification opens (tests/test_core_run.cpp)
  # The board server (server/) and its tests.
  libcpp-httplib-dev  # HTTP/1.1 server
  nlohmann-json3-dev  # JSON bodies
  libpq-dev           # PostgreSQL client, for --db postgresql://
  libssl-dev          # libcrypto: SHA-256, HMAC-SHA256, constant-time compare
  postgresql-15       # a real server that the tests start in a temporary folder
  python3             # the HTTP test driver (standard library only), and the web-run server's test
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
