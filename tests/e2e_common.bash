# SPDX-License-Identifier: Zlib
# Sourced by the end-to-end scripts (tests/e2e_*.sh): a temporary folder
# that goes on exit, the way to fail, and the version the game prints.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The version of the executable $1, as the first line of `tarvik --version`
# prints it, bare.
game_version() {
  local line
  line=$("$1" --version) || fail "tarvik --version failed"
  # The first line; copyright and licence follow it.
  line=${line%%$'\n'*}
  [[ $line =~ ^tarvik\ [0-9]+(\.[0-9]+)+$ ]] || fail "--version printed '$line'"
  echo "${line#tarvik }"
}
