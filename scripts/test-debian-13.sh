#!/usr/bin/env bash
# Builds and tests quillbar in a fresh Debian 13 root, as a new user of that
# release would: debootstrap (minbase) into ROOT, a copy of this tree at
# /quillbar there, scripts/install-dependencies.sh --tests, a Release build
# with the release's GCC (14) and warnings as errors in /quillbar/build, the
# formatting check with its clang-format, and every CTest test, as root.
# ROOT is left in place for later stages (the host check can install the
# hosts into it and run from /quillbar/build), which wait for ROOT.done: it
# holds this script's exit status once it has ended. scripts/debian-root.sh
# runs commands in the root and removes it. Says how long each step took.
# With --hosts, it then installs the panel hosts too (install-dependencies.sh
# --hosts), so that the host check, which waits for ROOT.done, finds them in
# place instead of installing them while the other stages wait on it.
# Usage: test-debian-13.sh [--hosts] ROOT   (ROOT must not exist yet)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
hosts=no
if [ "${1:-}" = --hosts ]; then
  hosts=yes
  shift
fi
[ $# -eq 1 ] || { echo "usage: $0 [--hosts] ROOT" >&2; exit 2; }
root=$1
[ ! -e "$root" ] || { echo "$0: $root exists; this builds a fresh root" >&2; exit 1; }
jobs=${QUILLBAR_JOBS:-$(nproc)}
trap 'echo "$?" >"$root.done"' EXIT

step() {
  local name=$1 started=$SECONDS
  shift
  echo "== $name"
  "$@" || { echo "== $name FAILED after $((SECONDS - started)) s" >&2; return 1; }
  echo "== $name: $((SECONDS - started)) s"
}
inside() {
  "$here/scripts/debian-root.sh" run "$root" "$@"
}

step "debootstrap of Debian 13" "$here/scripts/debian-root.sh" create "$root" trixie
# The tree as it is, uncommitted changes too, without its build folders;
# a copy without git (an unpacked archive) whole, less those.
copy_tree() {
  mkdir "$root/quillbar"
  if (cd "$here" && git rev-parse --is-inside-work-tree) >/dev/null 2>&1; then
    (cd "$here" && git ls-files -z --cached --others --exclude-standard |
      tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -x -C "$root/quillbar"
  else
    tar -C "$here" --exclude='./build*' --exclude=./.git -cf - . | tar -x -C "$root/quillbar"
  fi
}
step "copy of the tree" copy_tree
step "scripts/install-dependencies.sh --tests" inside /quillbar/scripts/install-dependencies.sh --tests
gcc_is_14() {
  local version
  version=$(inside g++ -dumpversion)
  echo "g++ $version"
  [ "${version%%.*}" = 14 ]
}
step "GCC 14" gcc_is_14
step "Release build with GCC 14" inside env QUILLBAR_JOBS="$jobs" QUILLBAR_BUILD_DIR=/quillbar/build \
  /quillbar/scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DQUILLBAR_WERROR=ON -DQUILLBAR_BUILD_BENCHMARKS=ON
step "formatting with clang-format 19" inside /quillbar/scripts/check-format.sh
# Most tests wait, so more run at once than there are CPUs (as in scripts/test.sh).
step "unit and end-to-end tests" inside ctest --test-dir /quillbar/build --output-on-failure \
  -j "${QUILLBAR_TEST_JOBS:-$((jobs * 3 < 16 ? jobs * 3 : 16))}"
if [ "$hosts" = yes ]; then
  step "scripts/install-dependencies.sh --hosts" inside /quillbar/scripts/install-dependencies.sh --hosts
fi
