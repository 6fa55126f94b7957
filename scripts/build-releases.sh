#!/usr/bin/env bash
# Builds the whole tree (program, tools, tests, benchmarks) in Release with
# each compiler a packager may use, warnings as errors: Debian's GCC with
# Ninja in build-release-gcc/, and the release's clang (14 on Debian 12, 19
# on Debian 13) with CMake's default generator in build-release-clang/ (or
# under $QUILLBAR_RELEASE_BUILD_DIR). The test command builds the same two
# itself: GCC's as its main build, clang's sanitized. Optimised
# builds warn where others do not, so this is what keeps the plain
#   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build
# working. Builds only; the tests run on the test command's own build.
# Usage: build-releases.sh [gcc] [clang]   (default: both)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/lib/debian-release.sh"
builds=${QUILLBAR_RELEASE_BUILD_DIR:-$here}
jobs=${QUILLBAR_JOBS:-$(nproc)}
options=(-DCMAKE_BUILD_TYPE=Release -DQUILLBAR_BUILD_TESTS=ON -DQUILLBAR_BUILD_BENCHMARKS=ON -DQUILLBAR_WERROR=ON)

# build_with NAME C++-COMPILER [GENERATOR OPTION...]
build_with() {
  local name=$1 compiler=$2
  shift 2
  command -v "$compiler" >/dev/null || { echo "$0: $compiler is missing" >&2; return 1; }
  echo "== Release with $compiler ($("$compiler" --version | head -n 1))"
  CXX=$compiler cmake -S "$here" -B "$builds/build-release-$name" "$@" "${options[@]}" >/dev/null
  cmake --build "$builds/build-release-$name" -j "$jobs" >"$builds/build-release-$name/build.log" 2>&1 ||
    { tail -n 40 "$builds/build-release-$name/build.log" >&2; return 1; }
  echo "built in $builds/build-release-$name"
}

compilers=("$@")
[ ${#compilers[@]} -gt 0 ] || compilers=(gcc clang)
for compiler in "${compilers[@]}"; do
  case $compiler in
    gcc) build_with gcc g++ -G Ninja ;;
    clang) build_with clang "clang++-$clang_version" ;;
    *) echo "usage: $0 [gcc] [clang]" >&2; exit 2 ;;
  esac
done
