#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Recompresses each PNG given in place with zopflipng, without loss (the same
# pixels, transparent ones included), keeping it only when it came out
# smaller.
# Usage: zopfli-png.sh FILE.png...
set -euo pipefail
for f in "$@"; do
  zopflipng -y -m "$f" "$f.zopfli.png" > /dev/null
  if [ -f "$f.zopfli.png" ] && [ "$(stat -c %s "$f.zopfli.png")" -lt "$(stat -c %s "$f")" ]; then
    mv -f "$f.zopfli.png" "$f"
  else
    rm -f "$f.zopfli.png"
  fi
done
