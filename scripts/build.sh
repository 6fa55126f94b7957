#!/usr/bin/env bash
# Configures and builds quillbar, its tools and its tests in build/ (or
# $QUILLBAR_BUILD_DIR), with any extra CMake arguments given.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja "$@"
cmake --build "$build" -j "${QUILLBAR_JOBS:-$(nproc)}"
