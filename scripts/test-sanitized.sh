#!/usr/bin/env bash
# Builds the whole tree with clang (the release's: 14 on Debian 12, 19 on
# Debian 13), AddressSanitizer and UndefinedBehaviorSanitizer
# (-DQUILLBAR_SANITIZE=ON) in build-sanitize/ (or $QUILLBAR_SANITIZE_BUILD_DIR)
# and runs every test under ctest: the logic, panel, network, confinement
# and end-to-end tests, the last with the sanitized quillbar binary. Any
# sanitizer report fails the run. Run as root, like scripts/test.sh.
# The one build is also the test command's clang build: Release, the tests,
# benchmarks and fuzzers (scripts/run-fuzzer.sh runs them from here), CMake's
# default generator (the GCC build uses Ninja), warnings as errors.
# Usage: test-sanitized.sh [--build-only] [CTEST ARGUMENTS...]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/lib/debian-release.sh"
build=${QUILLBAR_SANITIZE_BUILD_DIR:-$here/build-sanitize}
jobs=${QUILLBAR_JOBS:-$(nproc)}
build_only=no
[ "${1:-}" != --build-only ] || { build_only=yes; shift; }

for program in "clang-$clang_version" "clang++-$clang_version"; do
  command -v "$program" >/dev/null || { echo "$0: $program is missing: run scripts/install-dependencies.sh --tests" >&2; exit 1; }
done
echo "== clang++-$clang_version ($("clang++-$clang_version" --version | head -n 1)), in $build"
# A tree configured before with another compiler or generator is made anew.
if [ -e "$build/CMakeCache.txt" ] && { ! grep -q "^CMAKE_CXX_COMPILER:.*/clang++-$clang_version\$" "$build/CMakeCache.txt" ||
  ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build/CMakeCache.txt"; }; then
  rm -rf "$build"
fi
CC=clang-$clang_version CXX=clang++-$clang_version cmake -S "$here" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DQUILLBAR_SANITIZE=ON -DQUILLBAR_BUILD_TESTS=ON -DQUILLBAR_BUILD_BENCHMARKS=ON -DQUILLBAR_BUILD_FUZZERS=ON \
  -DQUILLBAR_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -n 60 "$build/build.log" >&2; exit 1; }
echo "built in $build"
[ "$build_only" = no ] || exit 0

reports=$(mktemp -d /tmp/quillbar-sanitizer-reports.XXXXXX)
trap 'rm -rf "$reports"' EXIT
chmod 755 "$reports"

# Every report stops the process that made it, with a failure status; the
# test binaries print theirs to standard error, which ctest shows.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:\
check_initialization_order=1:strict_init_order=1:include_if_exists=$reports/%b.options"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The quillbar binary confines itself with Landlock first thing in main(),
# and from then on may read no /proc and open no file for writing:
# - LeakSanitizer needs /proc/self/task at exit and cannot work there, so
#   leaks of quillbar itself are checked by scripts/check-leaks.sh
#   (valgrind) instead;
# - its reports go to a file that verbosity=1 makes the runtime open while
#   starting, before main() and so before the confinement; they are looked
#   for below.
# The same for the fast-schedule build of it that some end-to-end tests run.
for program in quillbar quillbar-fast-schedule; do
  printf 'detect_leaks=0:verbosity=1:log_path=%s/quillbar-report\n' "$reports" >"$reports/$program.options"
done

# Every kind of test must be there: a build that left one out would pass
# without running it.
for label in logic platform panel network confinement e2e; do
  listed=$(ctest --test-dir "$build" -N -L "^$label\$")
  if ! grep -q 'Test *#' <<<"$listed"; then
    echo "$0: no test labelled $label in $build" >&2
    exit 1
  fi
done

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?

# Reports of quillbar runs: anything the runtime wrote beyond its start-up
# lines ("==PID==" followed by what verbosity=1 prints).
found=no
for report in "$reports"/quillbar-report.*; do
  [ -e "$report" ] || continue
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: ' "$report"; then
    echo "== sanitizer report of a quillbar run: $report" >&2
    cat "$report" >&2
    found=yes
  fi
done
runs=$(find "$reports" -name 'quillbar-report.*' | wc -l)
echo "$0: $runs sanitized quillbar runs; reports found in them: $found"
if [ "$status" -ne 0 ] || [ "$found" = yes ]; then
  echo "$0: FAILED (ctest status $status, quillbar reports: $found)" >&2
  exit 1
fi
