#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the Debian packages the browser build needs (and, with --test,
# what its tests and benchmarks need), only when one is missing; silent when
# all are there. Kept apart from tools/install-deps.sh: the desktop build
# needs none of them.
set -euo pipefail
packages=(
  emscripten            # the compiler (offline: its ports are not used)
  tcl                   # SQLite's own tools make its one-file source
  fonttools             # cuts the text face down to the game's glyphs
  optipng               # the PNGs in fewer bytes, the same pixels
  brotli gzip           # the site's files precompressed, X.br and X.gz beside X
  fonts-dejavu-core fontconfig  # the face, and fc-match to find it
  dpkg-dev xz-utils     # apt-get source unpacks Debian's source packages
  python3               # make web-run serves the site; the store tests read the kept database
  nlohmann-json3-dev    # the board's answers read as the desktop reads them (headers only)
)
if [ "${1:-}" = "--test" ]; then
  packages+=(chromium npm)  # the browser the tests drive, and the client that installs their driver
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node or npm from outside Debian does as well.
if [ "${1:-}" = "--test" ] && command -v npm >/dev/null && command -v node >/dev/null; then
  missing=("${missing[@]/npm}")
fi
read -r -a missing <<< "${missing[*]:-}"
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
