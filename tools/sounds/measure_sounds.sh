#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Measures the six sound files the way we check them by ear: duration, rate,
# peak, overall level and whether anything reaches full scale (clips). MP3s are decoded with lame first, since
# sox here reads no MPEG. Usage: tools/sounds/measure_sounds.sh [res-folder]
set -euo pipefail
res="${1:-$(dirname "$0")/../../res}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

printf '%-14s %8s %6s %9s %9s %6s\n' file seconds rate peak_dB rms_dB clips
for name in Rebounds.MP3 GoBasket.mp3 clean.wav yehaa.wav airhorn.wav pip.wav; do
  src="$res/$name"
  wav="$src"
  case "$name" in
    *.mp3|*.MP3) wav="$tmp/$name.wav"; lame --quiet --decode "$src" "$wav" ;;
  esac
  secs=$(soxi -D "$wav")
  rate=$(soxi -r "$wav")
  stats=$(sox "$wav" -n stats 2>&1)
  peak=$(awk '/^Pk lev dB/ {print $4}' <<<"$stats")
  rms=$(awk '/^RMS lev dB/ {print $4}' <<<"$stats")
  # A peak within 0.1 dB of full scale means samples were cut off there.
  clips=$(awk -v p="$peak" 'BEGIN {print (p >= -0.1 ? "yes" : "no")}')
  printf '%-14s %8.3f %6s %9s %9s %6s\n' "$name" "$secs" "$rate" "$peak" "$rms" "$clips"
done
