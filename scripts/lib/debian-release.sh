# shellcheck shell=bash
# Sourced by the scripts that install packages or name clang: what differs
# between the Debian releases quillbar is built and tested on. Sets
#   debian_release  12 or 13, from /etc/os-release (empty on another system)
#   clang_version   the release's clang, clang-format and libFuzzer runtime:
#                   14 on Debian 12, 19 on Debian 13; QUILLBAR_CLANG_VERSION
#                   picks another
debian_release=
if [ -r /etc/os-release ]; then
  case $(. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}:${VERSION_CODENAME:-}") in
    debian:12:* | debian:*:bookworm) debian_release=12 ;;
    debian:13:* | debian:*:trixie) debian_release=13 ;;
  esac
fi
case $debian_release in
  12) clang_version=14 ;;
  13) clang_version=19 ;;
  *) clang_version= ;;
esac
clang_version=${QUILLBAR_CLANG_VERSION:-$clang_version}
if [ -z "$clang_version" ]; then
  # Elsewhere, the newest clang that is installed.
  clang_version=$(compgen -c clang++- | sed -n 's/^clang++-\([0-9][0-9]*\)$/\1/p' | sort -n | tail -n 1)
fi
