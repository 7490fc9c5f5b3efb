#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The mended screens as headless screenshots, for the documentation's before
# and after pictures: shoot_screens.sh TARVIK RES OUT PREFIX. Each picture is
# the last frame of a scripted run (fixed seeds), so two builds give pictures
# of the same moment.
set -euo pipefail
bin="$1" res="$2" out="$3" prefix="$4"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
shot() {  # NAME HOME FRAMES SEED SCRIPT [more options]
  local name="$1" home="$2" frames="$3" seed="$4" script="$5"
  shift 5
  printf "$script" > "$tmp/$name.txt"
  "$bin" --headless --res "$res" --home "$home" --seed "$seed" --frames "$frames" --input "$tmp/$name.txt" \
    --screenshot "$out/$prefix$name.png" "$@" > /dev/null 2>&1 || echo "$name: the run failed" >&2
}
mkdir -p "$tmp/held" "$tmp/night" "$tmp/aim" "$tmp/settings" "$tmp/demo"
# A drag held while the clock runs out, with the reward cues a window draws.
shot timeup-held "$tmp/held" 2720 7 '5 press 300 190\n6 move 200 100\n7 release 200 100\n2600 press 300 150\n2601 move 230 90\n' --cues
# The settings screen as it opens.
shot settings "$tmp/settings" 5 20 '2 press 20 10\n3 release 20 10\n'
# The night court chosen, one shot, and its time-up screen.
shot timeup-night "$tmp/night" 2760 7 '2 press 20 10\n3 release 20 10\n5 press 130 225\n6 release 130 225\n8 press 40 224\n9 release 40 224\n20 press 300 150\n21 move 200 80\n22 release 200 80\n' --cues
# The statistics screen after two games of the popups script (three
# baskets, then the clock runs out), on the docs' seed.
mkdir -p "$tmp/stats"
here="$(cd "$(dirname "$0")/../.." && pwd)"
lobs="$(grep -v '^#' "$here/docs/screens/popups.txt" | sed 's/$/\\n/' | tr -d '\n')"
shot game1 "$tmp/stats" 2900 20 "$lobs"
shot game2 "$tmp/stats" 2900 20 "$lobs"
rm -f "$out/${prefix}game1.png" "$out/${prefix}game2.png"
shot statistics "$tmp/stats" 5 7 '3 key ok\n'
# The aim cross over a red banner.
shot aim-cross "$tmp/aim" 14 20 '10 press 324 167\n11 move 176 100\n'
# The demo, with its mark.
shot demo "$tmp/demo" 700 7 ''
