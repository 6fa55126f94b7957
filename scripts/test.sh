#!/usr/bin/env bash
# Checks the formatting, builds quillbar and runs all of its tests: the unit
# and end-to-end tests under CTest, then the Debian package test. Run as
# root: the network and end-to-end tests make network and mount namespaces
# of their own, and the package test installs the package.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}

"$here/scripts/check-format.sh"
"$here/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
"$here/tests/package/run-package-test.sh"
