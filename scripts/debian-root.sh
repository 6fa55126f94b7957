#!/usr/bin/env bash
# A fresh Debian root for building and testing quillbar on another release.
#   debian-root.sh create DIR [SUITE]  debootstrap --variant=minbase SUITE
#                                      (default trixie) into DIR, from the
#                                      archive this machine's apt uses
#   debian-root.sh run DIR COMMAND...  runs COMMAND as root inside DIR
#   debian-root.sh remove DIR          deletes DIR
# "run" mounts what the tests need (DIR on itself, since unshare in a root
# needs a mount point; /proc, /sys, /dev with /dev/pts and /dev/shm) in a
# mount namespace of its own, so nothing stays mounted once COMMAND ends and
# remove deletes only the root's own files. Needs root.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  echo "usage: $0 create DIR [SUITE] | run DIR COMMAND... | remove DIR" >&2
  exit 2
}

# The archive of this machine's own release, as its apt sources name it:
# deb822 files first, then the one-line format.
archive_uri() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    awk -v suite="$codename" '
      function stanza_end() { if (uris != "" && (" " suites " ") ~ (" " suite " ")) { split(uris, u, " "); print u[1]; exit 0 } uris = ""; suites = "" }
      /^[ \t]*$/ { stanza_end(); next }
      /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      END { stanza_end() }' "$file"
  done | head -n 1 | grep . && return 0
  local lists=()
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ ! -e "$file" ] || lists+=("$file")
  done
  [ ${#lists[@]} -gt 0 ] || return 1
  awk -v suite="$codename" '$1 == "deb" { sub(/\[[^]]*\] */, ""); if ($3 == suite) { print $2; exit } }' "${lists[@]}" | grep .
}

[ $# -ge 2 ] || usage
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root" >&2; exit 1; }
command=$1
root=$2
shift 2

case $command in
  create)
    suite=${1:-trixie}
    command -v debootstrap >/dev/null || { echo "$0: debootstrap is missing: run scripts/install-dependencies.sh --tests" >&2; exit 1; }
    uri=${QUILLBAR_DEBIAN_ARCHIVE:-$(archive_uri)} || { echo "$0: found no Debian archive in this machine's apt sources" >&2; exit 1; }
    mkdir -p "$root"
    debootstrap --variant=minbase "$suite" "$root" "$uri" >"$root.debootstrap.log" 2>&1 ||
      { tail -n 20 "$root.debootstrap.log" >&2; echo "$0: debootstrap of $suite failed; its log: $root.debootstrap.log" >&2; exit 1; }
    rm -f "$root.debootstrap.log"
    ;;
  run)
    [ $# -gt 0 ] || usage
    [ -x "$root/bin/sh" ] || { echo "$0: $root is no Debian root" >&2; exit 1; }
    root=$(realpath "$root")
    exec unshare --mount --propagation private -- "$here/scripts/debian-root.sh" --inside "$root" "$@"
    ;;
  --inside)
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      TERM="${TERM:-dumb}" LANG=C.UTF-8 "$@"
    ;;
  remove)
    # Only the root's own files: a mount left inside by anything else is
    # not followed.
    [ ! -e "$root" ] || rm -rf --one-file-system "$root"
    rm -f "$root.done"
    ;;
  *) usage ;;
esac
