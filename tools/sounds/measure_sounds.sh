#!/usr/bin/env bash
# Measures the six sound files the way we check them by ear: duration, rate,
# peak, loudest 50 ms and clipping. MP3s are decoded with lame first, since
# sox here reads no MPEG. Usage: tools/sounds/measure_sounds.sh [res-folder]
set -euo pipefail
res="${1:-$(dirname "$0")/../../res}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

printf '%-14s %8s %6s %9s %9s %8s\n' file seconds rate peak_dB rms_dB clipped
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
  rms=$(awk '/^RMS Pk dB/ {print $4}' <<<"$stats")
  # Samples at full scale: a clipped file has runs of them.
  clipped=$(sox "$wav" -n stats 2>&1 | awk '/^Flat factor/ {print $3}')
  printf '%-14s %8.3f %6s %9s %9s %8s\n' "$name" "$secs" "$rate" "$peak" "$rms" "$clipped"
done
