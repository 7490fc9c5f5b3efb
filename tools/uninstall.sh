#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Removes what `make install` put in place: every file and link named in the
# list it kept (a copy of CMake's install_manifest.txt), then the game's own
# folders (share/tarvik/..., share/doc/tarvik) once they are empty. Nothing
# else: shared folders stay, and so does the player's data, which lives in
# share/tarvik of a ~/.local prefix but is no file of the list (the game's
# folder stays then, holding it).
# Usage: tools/uninstall.sh LIST
set -euo pipefail
list=$1
if [ ! -f "$list" ]; then
  echo "uninstall: no $list: nothing was installed from this build folder (make install keeps that list)" >&2
  exit 1
fi
removed=0
own=()
# (CMake writes the list without a newline after its last line.)
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -L "$file" ] || [ -f "$file" ]; then
    rm -f -- "$file"
    removed=$((removed + 1))
  fi
  dir=$(dirname "$file")
  while :; do
    case $dir in
      */share/tarvik | */share/tarvik/* | */share/doc/tarvik) own+=("$dir") ;;
      *) break ;;
    esac
    dir=$(dirname "$dir")
  done
done < "$list"
# The deepest first, so that a folder emptied by its children goes too.
if [ ${#own[@]} -gt 0 ]; then
  printf '%s\n' "${own[@]}" | sort -ru | while IFS= read -r dir; do
    [ -d "$dir" ] && rmdir --ignore-fail-on-non-empty -- "$dir"
  done
fi
rm -f -- "$list"
echo "uninstall: removed $removed files; the player's data is left alone"
