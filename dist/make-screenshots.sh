#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Draws the software-centre screenshots with the game itself: headless runs
# of a seeded game with scripted touches, the last frame of each kept and
# enlarged 3 times, pixel for pixel, to 1200 x 720: the picture a window
# shows at the integer scale 3 (software centres ask for 620 pixels wide or
# more). The enlarging is netpbm's (tools/install-deps.sh installs it).
# Usage: dist/make-screenshots.sh [PATH/TO/tarvik]   (default build/app/tarvik)
set -euo pipefail
cd "$(dirname "$0")"
exe=${1:-../build/app/tarvik}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# shot NAME FRAMES SCRIPT: seed 7 puts the first waiting ball at (265, 190).
shot() {
  printf '# seed 7\n%b' "$3" > "$tmp/$1.txt"
  "$exe" --headless --silent --home "$tmp/home-$1" --res ../res --input "$tmp/$1.txt" --frames "$2" \
    --screenshot "$tmp/$1.png"
  pngtopnm "$tmp/$1.png" | pnmenlarge 3 | pnmtopng -compression 9 > "screenshots/$1.png"
}

shot aiming 6 '3 press 265 190\n5 move 236 168\n'
shot lob 16 '3 press 265 190\n5 move 236 168\n6 release 236 168\n'
# The gear button opens the court picker.
shot courts 6 '3 press 30 17\n3 release 30 17\n'
