#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, ASan, UBSan) in build-fuzz/ (or
# $QUILLBAR_FUZZ_BUILD_DIR: a tree configured with the fuzzers already, such
# as scripts/test-sanitized.sh's, is used as it is) and runs each for a
# bounded time on a copy of its
# seed corpus: the ticker answer fuzzer (tests/fuzz/corpus) and the bar line
# fuzzer (tests/fuzz/bar_line_corpus). Fails on any crash, leak, timeout or
# broken expectation; what failed is kept in build-fuzz/fuzz-artifacts/NAME/.
# Usage: run-fuzzer.sh [SECONDS] [LIBFUZZER OPTIONS...]
#   SECONDS  how long to run each fuzzer (default 60)
#   e.g. run-fuzzer.sh 900 -jobs=4 -workers=4
# Needs the release's clang and its libclang-rt-N-dev (which holds the
# libFuzzer runtime): scripts/install-dependencies.sh --tests.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/lib/debian-release.sh"
build=$(realpath -m "${QUILLBAR_FUZZ_BUILD_DIR:-$here/build-fuzz}")
seconds=60
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

if ! grep -qs '^QUILLBAR_BUILD_FUZZERS:BOOL=ON' "$build/CMakeCache.txt"; then
  for program in "clang-$clang_version" "clang++-$clang_version"; do
    command -v "$program" >/dev/null ||
      { echo "$0: $program is missing: apt-get install clang-$clang_version libclang-rt-$clang_version-dev" >&2; exit 1; }
  done
  CC=clang-$clang_version CXX=clang++-$clang_version cmake -S "$here" -B "$build" -G Ninja -DQUILLBAR_BUILD_FUZZERS=ON \
    -DQUILLBAR_WERROR=ON -DQUILLBAR_BUILD_TESTS=OFF -DQUILLBAR_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" -j "${QUILLBAR_JOBS:-$(nproc)}" --target quillbar_ticker_answer_fuzzer quillbar_bar_line_fuzzer

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# fuzz NAME SEEDS [LIBFUZZER OPTIONS...]: runs build-fuzz/tests/fuzz/quillbar_NAME_fuzzer.
fuzz() {
  local name=$1 seeds=$2
  shift 2
  local fuzzer=$build/tests/fuzz/quillbar_${name}_fuzzer
  local artifacts=$build/fuzz-artifacts/$name
  rm -rf "$artifacts"
  mkdir -p "$artifacts"
  # The fuzzer adds what it finds to the corpus it runs on: the copy, never
  # the seeds in the repository.
  local corpus
  corpus=$(mktemp -d /tmp/quillbar-fuzz-corpus.XXXXXX)
  cp "$seeds"/* "$corpus"/
  local status=0
  # With -jobs the jobs write fuzz-N.log in the current directory.
  (cd "$artifacts" && "$fuzzer" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$artifacts/" \
    -print_final_stats=1 "$@" "$corpus") || status=$?

  # Each job's last coverage line and its totals.
  for log in "$artifacts"/fuzz-*.log; do
    [ -e "$log" ] || continue
    echo "== $log"
    grep -E '^#[0-9]+.*cov:' "$log" | tail -n 1 || true
    grep -E '^stat::|ERROR|expectation failed' "$log" || true
  done
  local found
  found=$(find "$artifacts" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | sort)
  local grown
  grown=$(ls "$corpus" | wc -l)
  rm -rf "$corpus"
  if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    echo "$0: the $name fuzzer failed (exit status $status); inputs that failed:" >&2
    echo "${found:-  (none written)}" >&2
    echo "replay one with: $fuzzer FILE" >&2
    return 1
  fi
  echo "$0: $name: no failure in $seconds s; the corpus grew from $(ls "$seeds" | wc -l) to $grown inputs"
}

failed=0
fuzz ticker_answer "$here/tests/fuzz/corpus" -dict="$here/tests/fuzz/json.dict" "$@" || failed=1
fuzz bar_line "$here/tests/fuzz/bar_line_corpus" "$@" || failed=1
exit "$failed"
