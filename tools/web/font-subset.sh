#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Writes the one face the browser build carries: the desktop's text face
# (the file TARVIK_FONT names, else fontconfig's bold DejaVu Sans) cut down
# to the glyphs the game and its screens draw, printable ASCII. The hinting
# stays, so the small sizes come out as crisp as on the desktop.
# Usage: font-subset.sh OUT.ttf
set -euo pipefail
out="${1:?usage: font-subset.sh OUT.ttf}"
face="${TARVIK_FONT:-}"
if [ -z "$face" ]; then face="$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)"; fi
if [ ! -f "$face" ]; then
  echo "font-subset: no face to cut down (${face:-none found}); install fonts-dejavu-core or set TARVIK_FONT" >&2
  exit 1
fi
pyftsubset "$face" --unicodes=U+0020-007E --layout-features= --notdef-outline \
  --name-IDs='*' --output-file="$out.tmp"
mv "$out.tmp" "$out"
