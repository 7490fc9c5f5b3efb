#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Writes beside every file X of the site folders given its X.gz (gzip -9) and
# X.br (brotli at its best), for a server that sends them to browsers that
# take them. A form that comes out no smaller than X is left out, so the
# server sends X itself. The outputs depend only on the inputs (gzip without
# a name or time), so two builds give the same files.
set -euo pipefail
for dir in "$@"; do
  find "$dir" -type f ! -name '*.gz' ! -name '*.br' -print0 | while IFS= read -r -d '' f; do
    size=$(stat -c %s "$f")
    gzip -9 -n -c "$f" > "$f.gz.tmp"
    brotli -q 11 -c "$f" > "$f.br.tmp"
    for form in gz br; do
      if [ "$(stat -c %s "$f.$form.tmp")" -lt "$size" ]; then
        mv -f "$f.$form.tmp" "$f.$form"
      else
        rm -f "$f.$form.tmp" "$f.$form"
      fi
    done
  done
done
