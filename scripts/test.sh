#!/usr/bin/env bash
# Checks the formatting and the layers' includes, builds quillbar (with its
# benchmarks, warnings as errors) and runs all of its tests: the unit and
# end-to-end tests under CTest, a real polybar showing a coin named with its
# tags, the Debian package test, the whole tree built with clang and the
# sanitizers and its tests run again, a bounded fuzz run, a valgrind leak
# check, the same build and tests with Debian 13's GCC in a fresh Debian 13
# root, and the check of the real panel hosts (tests/hosts/check-hosts.sh:
# GNOME Shell, KDE Plasma, XFCE and waybar). scripts/install-dependencies.sh
# --hosts installs what it needs.
# Builds are shared: the package, the polybar and the leak check take the
# GCC build; the fuzzers and the sanitized tests the one clang build. What
# mostly waits runs beside what computes: the Debian 13 stage from the start
# to the end, on the CPU time the other stages leave (at a lower priority,
# so that it never holds the others up), the clang build beside the tests
# and checks of the GCC build, the fuzzers beside the sanitized tests. A
# stage run beside others keeps its output in a log, printed when it fails.
# Run as root: the network and end-to-end tests make network and mount
# namespaces of their own, the package test installs the package, the
# Debian 13 stage makes a root. Each stage says how long it took; the last
# line counts the stages that passed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}
sanitize_build=${QUILLBAR_SANITIZE_BUILD_DIR:-$here/build-sanitize}
jobs=${QUILLBAR_JOBS:-$(nproc)}
# Most tests wait (on time-outs, the fixture, the bus), so more of them run
# at once than there are CPUs.
test_jobs=${QUILLBAR_TEST_JOBS:-$((jobs * 3 < 16 ? jobs * 3 : 16))}
export QUILLBAR_BUILD_DIR=$build QUILLBAR_SANITIZE_BUILD_DIR=$sanitize_build

logs=$(mktemp -d /tmp/quillbar-test-stages.XXXXXX)
# The fresh Debian 13 root, kept until the end of the run for the stages
# that use it: they wait for $QUILLBAR_DEBIAN_13_ROOT.done, which holds its
# stage's exit status once that has ended (see scripts/test-debian-13.sh
# for what is in the root).
export QUILLBAR_DEBIAN_13_ROOT=$logs/debian-13
cleanup() {
  "$here/scripts/debian-root.sh" remove "$QUILLBAR_DEBIAN_13_ROOT"
  rm -rf "$logs"
}
trap cleanup EXIT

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

# start_stage ID NAME COMMAND...: starts a stage beside the others, its
# output in a log; finish_stage ID waits for it, then reports and counts it.
declare -A stage_pids stage_names
start_stage() {
  local id=$1 name=$2
  shift 2
  echo "=== $name: started beside the others"
  (
    started=$SECONDS
    status=0
    "$@" >"$logs/$id.log" 2>&1 </dev/null || status=$?
    echo "$((SECONDS - started))" >"$logs/$id.seconds"
    exit "$status"
  ) &
  stage_pids[$id]=$!
  stage_names[$id]=$name
}
finish_stage() {
  local id=$1 name=${stage_names[$1]}
  if wait "${stage_pids[$1]}"; then
    passed=$((passed + 1))
    # Its steps' own lines, with their times.
    grep '^== ' "$logs/$id.log" || true
    echo "=== $name: passed in $(cat "$logs/$id.seconds") s"
  else
    failed=$((failed + 1))
    echo "=== $name: its output"
    cat "$logs/$id.log"
    echo "=== $name FAILED after $(cat "$logs/$id.seconds" 2>/dev/null || echo '?') s"
  fi
}

start_stage debian-13 "Debian 13: fresh root, Release build with GCC 14, unit and end-to-end tests" \
  nice -n 10 "$here/scripts/test-debian-13.sh" --hosts "$QUILLBAR_DEBIAN_13_ROOT"

stage "formatting" "$here/scripts/check-format.sh"
stage "layers" "$here/scripts/check-layers.sh"
# Release with GCC and Ninja: what a package ships is what the tests test.
stage "build" "$here/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DQUILLBAR_WERROR=ON -DQUILLBAR_BUILD_BENCHMARKS=ON
if [ "$failed" -eq 0 ] || [ -x "$build/src/platform/linux/quillbar" ]; then
  # The other compiler, with the other generator, sanitized: the one clang
  # build, for the sanitized tests and the fuzzers.
  start_stage clang "Release build with clang, sanitized, with the fuzzers" \
    "$here/scripts/test-sanitized.sh" --build-only
  stage "unit and end-to-end tests" ctest --test-dir "$build" --output-on-failure -j "$test_jobs"
  stage "polybar check" "$here/scripts/check-polybar.sh"
  stage "command bars' snippets" "$here/scripts/check-command-bars.sh"
  stage "package test" env QUILLBAR_PACKAGE_BUILD_DIR="$build" "$here/tests/package/run-package-test.sh"
  stage "leak check" "$here/scripts/check-leaks.sh" 100
  finish_stage clang
  start_stage fuzzing "fuzzing" env QUILLBAR_FUZZ_BUILD_DIR="$sanitize_build" "$here/scripts/run-fuzzer.sh" 30
  QUILLBAR_JOBS=$test_jobs stage "sanitized tests" "$here/scripts/test-sanitized.sh"
  finish_stage fuzzing
  stage "panel hosts" "$here/tests/hosts/check-hosts.sh"
fi
finish_stage debian-13

echo "=== all stages: $SECONDS s"
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
