#!/usr/bin/env bash
# Configures and builds quillbar in build/ (or $QUILLBAR_BUILD_DIR), with any
# extra CMake arguments given: the whole tree (the program, its tools and
# tests), or with --program only the program and the stand-in panel, which
# need none of the test libraries (scripts/install-dependencies.sh with no
# option installs what they need).
# Usage: build.sh [--program] [CMAKE ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}
targets=()
tests=ON
if [ "${1:-}" = --program ]; then
  shift
  tests=OFF
  targets=(--target quillbar quillbar-panel-viewer)
fi
cmake -S "$here" -B "$build" -G Ninja -DQUILLBAR_BUILD_TESTS=$tests "$@"
cmake --build "$build" -j "${QUILLBAR_JOBS:-$(nproc)}" "${targets[@]}"
