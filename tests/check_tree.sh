#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The include rule of the tree: the game, its store, its sound and the sprite
# library never reach the desktop host, neither its folder nor the hooks
# header through which it drives the framework; and no framework header but
# the hooks header carries host-side declarations.
set -u
top=${1:?usage: check_tree.sh SOURCE_DIR}
cd "$top" || exit 2
status=0
up=$(grep -rnE '#include[[:space:]]*[<"]([^">]*/)?(Host[A-Za-z]*|OspHost)\.h[">]' game store sound spritelib)
if [ -n "$up" ]; then
  echo "These lines include the host or its hooks header from below:"
  echo "$up"
  status=1
fi
tails=$(grep -lE 'namespace[[:space:]]+Host\b' platform/*.h | grep -v '^platform/OspHost\.h$')
if [ -n "$tails" ]; then
  echo "These framework headers declare host-side hooks outside OspHost.h:"
  echo "$tails"
  status=1
fi
exit $status
