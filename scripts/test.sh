#!/usr/bin/env bash
# Checks the formatting, builds quillbar and runs all of its tests: the unit
# and end-to-end tests under CTest, the Debian package test, the same tests
# again with AddressSanitizer and UndefinedBehaviorSanitizer, a bounded fuzz
# run, and a valgrind leak check. Run as root: the network and end-to-end
# tests make network and mount namespaces of their own, and the package test
# installs the package.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}

"$here/scripts/check-format.sh"
"$here/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
"$here/tests/package/run-package-test.sh"
"$here/scripts/test-sanitized.sh"
"$here/scripts/run-fuzzer.sh" 60
"$here/scripts/check-leaks.sh" 100
