#!/usr/bin/env bash
# Checks the formatting and the layers' includes, builds quillbar (with its
# benchmarks, warnings as errors) and runs all of its tests: the unit and
# end-to-end tests under CTest, a real polybar showing a coin named with its
# tags, Release builds of the whole tree with GCC and clang, the Debian
# package test, the same tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded fuzz run, a valgrind leak check, and
# the check of the real panel hosts (tests/hosts/check-hosts.sh: GNOME Shell,
# KDE Plasma, XFCE and waybar, installed by
# scripts/install-dependencies.sh --hosts).
# Run as root: the network and end-to-end tests make network and mount
# namespaces of their own, and the package test installs the package. Each
# stage says how long it took; the last line counts the stages that passed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}

passed=0
failed=0
# stage NAME COMMAND...: runs one stage, times it, and counts it.
stage() {
  local name=$1 started=$SECONDS
  shift
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
    echo "=== $name: passed in $((SECONDS - started)) s"
  else
    failed=$((failed + 1))
    echo "=== $name FAILED after $((SECONDS - started)) s"
  fi
}

stage "formatting" "$here/scripts/check-format.sh"
stage "layers" "$here/scripts/check-layers.sh"
# Release with GCC and Ninja: what a package ships is what the tests test.
stage "build" "$here/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DQUILLBAR_WERROR=ON -DQUILLBAR_BUILD_BENCHMARKS=ON
if [ "$failed" -eq 0 ] || [ -x "$build/src/platform/linux/quillbar" ]; then
  stage "unit and end-to-end tests" ctest --test-dir "$build" --output-on-failure -j "${QUILLBAR_JOBS:-$(nproc)}"
  stage "polybar check" "$here/scripts/check-polybar.sh"
  stage "command bars' snippets" "$here/scripts/check-command-bars.sh"
  # The other compiler, with the other generator.
  stage "Release build with clang" "$here/scripts/build-releases.sh" clang
  stage "package test" "$here/tests/package/run-package-test.sh"
  stage "sanitized tests" "$here/scripts/test-sanitized.sh"
  stage "fuzzing" "$here/scripts/run-fuzzer.sh" 30
  stage "leak check" "$here/scripts/check-leaks.sh" 100
  stage "panel hosts" "$here/tests/hosts/check-hosts.sh"
fi

echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
