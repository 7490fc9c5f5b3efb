#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The files that describe the game to desktops, software centres and manual
# readers: each passes its own validator, and they agree with the game (one
# application id, the version --version prints, every option --help lists).
# Usage: e2e_dist.sh PATH/TO/build/app/tarvik RES_DIR
set -euo pipefail

exe=$1
root=$(cd "$(dirname "$0")/.." && pwd)
dist="$root/dist"
id=org.tarvik.Tarvik
source "$(dirname "$0")/e2e_common.bash"

version=$(game_version "$exe")

desktop-file-validate "$dist/$id.desktop" || fail "the desktop file is not valid"
grep -qx "Icon=$id" "$dist/$id.desktop" || fail "the desktop file does not name the icon $id"

appstreamcli validate --no-net "$dist/$id.metainfo.xml" > "$tmp/appstream.log" 2>&1 ||
  fail "the metainfo is not valid: $(cat "$tmp/appstream.log")"
grep -q "<id>$id</id>" "$dist/$id.metainfo.xml" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dist/$id.metainfo.xml" ||
  fail "the metainfo does not launch $id.desktop"
# Releases are listed newest first.
newest=$(grep -o '<release version="[^"]*"' "$dist/$id.metainfo.xml" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is '$newest', the game is $version"
grep -q "^## $version\b" "$root/CHANGELOG.md" || fail "CHANGELOG.md has no section for $version"
for shot in $(grep -o 'screenshots/[a-z]*\.png' "$dist/$id.metainfo.xml"); do
  [ -s "$dist/$shot" ] || fail "the metainfo shows $shot, which dist/ lacks"
done

# The manual page renders without a single warning.
groff -ww -man -z "$dist/tarvik.6" 2> "$tmp/groff.log" || fail "groff failed: $(cat "$tmp/groff.log")"
[ ! -s "$tmp/groff.log" ] || fail "the manual page has warnings: $(cat "$tmp/groff.log")"
grep -q "^\.TH TARVIK 6 .*\"Tarvik $version\"" "$dist/tarvik.6" || fail "the manual page is not for version $version"
# Every option of --help is described, as groff source writes it.
"$exe" --help | grep -oE '^  (-h, )?--[a-z]+' | grep -oE -- '--[a-z]+' | sort -u > "$tmp/options"
[ "$(wc -l < "$tmp/options")" -gt 5 ] || fail "no options read from --help"
while read -r option; do
  grep -qF -- "${option//-/\\-}" "$dist/tarvik.6" || fail "the manual page lacks $option"
done < "$tmp/options"
for variable in TARVIK_RES TARVIK_HOME TARVIK_SILENT TARVIK_FONT XDG_DATA_HOME; do
  grep -q "^\.B $variable$" "$dist/tarvik.6" || fail "the manual page's environment lacks $variable"
done
echo "dist: ok"
