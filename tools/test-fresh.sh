#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Runs the README's commands on a newcomer's machine: a minimal Debian 12
# system (minbase with git, make, ca-certificates and sudo, nothing else)
# made by mmdebstrap from this machine's own Debian mirror, a new copy of it
# for every run, with the committed tree (HEAD, cloned) inside. No package,
# cache or configuration of this machine comes along, so a step that works
# here only because something happens to be installed fails there.
#
# Usage (as root, or a user that may sudo): tools/test-fresh.sh [COMMANDS]
#   default COMMANDS: make test && make web && make test-web
# Environment: JOBS (passed in), CMAKE_ARGS (passed in), TARVIK_FRESH_CACHE
# (default ~/.cache/tarvik-fresh: the bare base system's tarball, which
# holds none of the project's packages, and the .deb files apt fetched),
# TARVIK_FRESH_KEEP_LOG (the log's path, default the cache's last.log).
#
# The web libraries' cache (~/.cache/tarvik-web) is deliberately not shared
# in: it is built inside, so a missing source or tool shows here.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
cmds=${1:-"make test && make web && make test-web"}

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=JOBS,CMAKE_ARGS,TARVIK_FRESH_CACHE,TARVIK_FRESH_KEEP_LOG \
    HOME="$HOME" bash "$0" "$@"
fi
say() { echo "test-fresh: $*" >&2; }

cache=${TARVIK_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvik-fresh}
log=${TARVIK_FRESH_KEEP_LOG:-$cache/last.log}
mkdir -p "$cache" "$(dirname "$log")"
[ -n "$(git status --porcelain --untracked-files=no)" ] &&
  say "uncommitted changes are not part of the run: it tests HEAD $(git rev-parse --short HEAD)"

# The machine's own mirror, from its deb822 or one-line source list.
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' \
  /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
[ -n "$mirror" ] || { say "no Debian mirror found in /etc/apt/sources.list*"; exit 2; }
security=${mirror%/debian}/debian-security
base_packages=git,make,ca-certificates,sudo

# The base system is the only thing kept between runs: it holds the four
# packages above and nothing of the project's, so it cannot hide a missing
# install step. It is remade once a week, and when the mirror or the list
# changes.
key=$(printf '%s\n' "$mirror" "$base_packages" "$(date -u +%G-%V)" | sha256sum | cut -c1-12)
base=$cache/base-$key.tar
if [ ! -s "$base" ]; then
  if ! command -v mmdebstrap >/dev/null; then
    say "installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
      mmdebstrap >/dev/null || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends mmdebstrap >/dev/null; }
  fi
  say "making the base Debian 12 system (once a week)"
  rm -f "$cache"/base-*.tar "$cache"/base.part.tar
  mmdebstrap --variant=minbase --format=tar --include="$base_packages" bookworm "$cache/base.part.tar" \
    "deb $mirror bookworm main" "deb $mirror bookworm-updates main" "deb $security bookworm-security main" \
    >"$cache/mmdebstrap.log" 2>&1 || { say "mmdebstrap failed, see $cache/mmdebstrap.log"; exit 2; }
  mv "$cache/base.part.tar" "$base"
fi

# The downloaded .deb files are kept between runs as well: apt still has to
# be asked for every package (a missing install step still fails), it only
# need not fetch one it fetched before. One run at a time uses them.
archives=$cache/apt-archives
mkdir -p "$archives/partial"
exec 9> "$cache/run.lock"
flock 9

root=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-fresh.XXXXXX")
# The mounts live in a mount namespace of their own and the processes in a
# process namespace of their own, so both end with the run whatever happens
# (a server or display a test left behind included); the folder is removed
# only once nothing of this namespace is mounted in it.
cleanup() {
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    say "something is still mounted under $root; left in place"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
tar -xf "$base" -C "$root"
# The machine's way onto the network comes along (it is no package and
# installs nothing): its name servers, and the certificate authorities it
# added itself, which a proxy between it and the registries may need.
cp /etc/resolv.conf "$root/etc/resolv.conf"
extra_ca=0
for crt in /usr/local/share/ca-certificates/*.crt; do
  [ -f "$crt" ] || continue
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp "$crt" "$root/usr/local/share/ca-certificates/"
  extra_ca=1
done
prepare=":"
# Node.js reads only its own list unless told; npm runs under it.
node_ca=()
if [ "$extra_ca" = 1 ]; then
  prepare="update-ca-certificates >/dev/null 2>&1"
  node_ca=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
fi
git clone -q --no-hardlinks "$src" "$root/src/tarvik"
git -C "$root/src/tarvik" checkout -q --detach "$(git rev-parse HEAD)"

say "running in a fresh Debian 12: $cmds (HEAD $(git rev-parse --short HEAD), log $log)"
start=$(date +%s)
set +e
unshare --mount --propagation private --pid --fork bash -c '
  set -e
  root=$1 archives=$2; shift 2
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mkdir -p "$root/dev/shm" && mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  exec chroot "$root" "$@"
' fresh "$root" "$archives" /usr/bin/env -i HOME=/root LANG=C.UTF-8 CI=true \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  ${JOBS:+JOBS="$JOBS"} ${CMAKE_ARGS:+CMAKE_ARGS="$CMAKE_ARGS"} \
  "${node_ca[@]}" bash -c "$prepare && cd /src/tarvik && $cmds" >"$log" 2>&1
rc=$?
set -e
tail -n 12 "$log"
say "exit $rc after $(($(date +%s) - start)) s (the whole log: $log)"
exit $rc
