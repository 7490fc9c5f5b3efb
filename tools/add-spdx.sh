#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Gives every source file the line naming its licence, once: first in the
# file, or after a #! line. Running it again changes nothing.
#   tools/add-spdx.sh           add the line where it is missing
#   tools/add-spdx.sh --check   list the files without it; fails if any
set -euo pipefail
cd "$(dirname "$0")/.."
tag="SPDX-License-Identifier: Zlib"

# The tracked files when this is a git checkout, else everything but build
# output; the art and sounds in res/ carry their licence in LICENSE.
sources() {
  if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files
  else
    find . -type f -not -path './build*' -not -path '*/build/*' -not -path './.git/*' | sed 's|^\./||'
  fi | grep -E '(\.(c|cpp|h|cmake|sh|bash|py)|(^|/)CMakeLists\.txt|(^|/)Makefile)$|^\.ci/run$' || true
}

comment_for() {
  case $1 in
    *.c | *.cpp | *.h) echo "// $tag" ;;
    *) echo "# $tag" ;;
  esac
}

check=false
[ "${1:-}" = "--check" ] && check=true
missing=0
while IFS= read -r f; do
  [ -f "$f" ] || continue
  head -n 3 "$f" | grep -qF "$tag" && continue
  if $check; then
    echo "no licence line: $f"
    missing=$((missing + 1))
    continue
  fi
  line=$(comment_for "$f")
  if head -n 1 "$f" | grep -q '^#!'; then
    sed -i "1a $line" "$f"
  else
    sed -i "1i $line" "$f"
  fi
done < <(sources)
if $check && [ "$missing" -gt 0 ]; then
  echo "$missing source files lack '$tag'; tools/add-spdx.sh adds it" >&2
  exit 1
fi
exit 0
