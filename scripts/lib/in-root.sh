#!/usr/bin/env bash
# Runs COMMAND inside another Debian's root folder through chroot, in a
# mount namespace of its own, so that every mount made for it goes when it
# ends: the root bound onto itself (unshare, which the fixture's namespace
# needs, refuses a root that is no mount point), /proc, /sys, /dev, and
# this checkout at /quillbar unless the root has a copy of its own there
# (as scripts/test-debian-13.sh leaves one).
# FOLDER=PATH pairs bind a folder of this machine at PATH in the root.
#
# Usage: in-root.sh ROOT [FOLDER=PATH...] -- COMMAND [ARG...]
# Needs root.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
usage="usage: $0 ROOT [FOLDER=PATH...] -- COMMAND [ARG...]"

[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
root=$1
shift
binds=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  binds+=("$1")
  shift
done
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
shift
[ -x "$root/bin/sh" ] || { echo "$0: $root holds no Debian root" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root for chroot" >&2; exit 1; }

if [ "${QUILLBAR_IN_ROOT_NAMESPACE:-}" != "$root" ]; then
  QUILLBAR_IN_ROOT_NAMESPACE=$root exec unshare --mount --propagation private -- "$0" "$root" "${binds[@]}" -- "$@"
fi

root=$(realpath "$root")
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
# A root made by debootstrap may lack the mount points of /dev's own mounts.
mkdir -p "$root/dev/pts" "$root/dev/shm"
# apt in the root (the hosts' install) looks names up as this machine does.
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
if [ ! -e "$root/quillbar/CMakeLists.txt" ]; then
  mkdir -p "$root/quillbar"
  mount --bind "$here" "$root/quillbar"
fi
for bind in "${binds[@]}"; do
  mkdir -p "$root${bind#*=}"
  mount --bind "${bind%%=*}" "$root${bind#*=}"
done
unset QUILLBAR_IN_ROOT_NAMESPACE
exec chroot "$root" "$@"
