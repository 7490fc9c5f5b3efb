#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The resources as the browser build carries them: the same files, the PNGs
# recompressed without loss (optipng, then zopflipng: the same pixels in
# fewer bytes, since every byte of the download counts), the WAV clips as FLAC under their own
# names (the same samples in about two thirds of the bytes; the web build's
# SDL_mixer knows a file by its first bytes, not its name, and flac -V
# decodes each one again and checks it against the WAV), the README left out,
# and the window's icon too (tarvik.png: a page shows the site's own icons).
# Usage: pack-res.sh RES_DIR OUT_DIR
set -euo pipefail
res="${1:?usage: pack-res.sh RES_DIR OUT_DIR}"
out="${2:?usage: pack-res.sh RES_DIR OUT_DIR}"
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
find "$res" -maxdepth 1 -type f ! -name README.md ! -name tarvik.png -exec cp {} "$out.tmp/" \;
optipng -quiet -o2 -strip all "$out.tmp"/*.png
# zopfli's deflate packs the same rows a tenth smaller again (it keeps every
# pixel, the transparent ones' colours too).
tools_dir="$(cd "$(dirname "$0")" && pwd)"
bash "$tools_dir/zopfli-png.sh" "$out.tmp"/*.png
for f in "$out.tmp"/*.wav; do
  flac --silent --best -e -p --no-padding --no-seektable -V -f -o "$f.flac" "$f"
  mv -f "$f.flac" "$f"
done
rm -rf "$out"
mv "$out.tmp" "$out"
