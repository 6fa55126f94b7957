#!/usr/bin/env bash
# Builds quillbar and runs all of its tests. Run as root: the network and
# end-to-end tests make network and mount namespaces of their own.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}

"$here/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
