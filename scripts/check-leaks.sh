#!/usr/bin/env bash
# Runs quillbar under valgrind's memcheck for 100 and more price updates and
# fails on any memory error or any definitely or indirectly lost block.
# The binary is the test build's quillbar-tenth-second-schedule (in build/,
# or $QUILLBAR_BUILD_DIR, built there if it is not yet), which fetches every
# 0.1 s, and runs through scripts/run-with-fixture.sh:
# in a network and mount namespace, against the local fixture answering
# "good", with the stand-in panel on a private session bus. This script is
# also what that one starts in place of quillbar (see "inside" below); it
# counts the updates by the fixture's requests (an answer that changes
# nothing sends nothing on the bus), then ends quillbar with SIGTERM as a
# session's end would.
# Usage: check-leaks.sh [UPDATES]   (default 100). Run as root.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script=$here/scripts/$(basename "${BASH_SOURCE[0]}")

# --- inside: started by run-with-fixture.sh as its quillbar, on its bus ---
if [ "${QUILLBAR_LEAK_CHECK_RESULTS:-}" != "" ]; then
  results=$QUILLBAR_LEAK_CHECK_RESULTS
  valgrind --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --error-exitcode=1 --track-origins=yes --num-callers=30 --log-file="$results/valgrind.log" \
    "$QUILLBAR_LEAK_CHECK_BINARY" &
  quillbar=$!
  # One request at a time: each request after the first means one more
  # answer was shown.
  wanted=$((QUILLBAR_LEAK_CHECK_UPDATES + 1))
  requests=0
  for _ in $(seq "$((QUILLBAR_LEAK_CHECK_TIMEOUT * 10))"); do
    requests=$(grep -c '^request GET /v1/ticker/quillar/' "$QUILLBAR_FIXTURE_LOG" || true)
    [ "$requests" -ge "$wanted" ] && break
    kill -0 "$quillbar" 2>/dev/null || break
    sleep 0.1
  done
  echo "$((requests > 0 ? requests - 1 : 0))" >"$results/updates"
  kill -TERM "$quillbar" 2>/dev/null || true
  status=0
  wait "$quillbar" || status=$?
  echo "$status" >"$results/status"
  exit "$status"
fi

# --- outside ---
updates=${1:-100}
[ "$(id -u)" -eq 0 ] || { echo "$0: run as root: the run makes a network and mount namespace" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "$0: valgrind is missing: apt-get install valgrind" >&2; exit 1; }
build=${QUILLBAR_BUILD_DIR:-$here/build}
[ -e "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -G Ninja -DQUILLBAR_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "${QUILLBAR_JOBS:-$(nproc)}" --target quillbar-tenth-second-schedule quillbar-panel-viewer \
  >/dev/null || { echo "$0: cannot build quillbar-tenth-second-schedule in $build (configured with tests?)" >&2; exit 1; }

results=$(mktemp -d /tmp/quillbar-leak-check.XXXXXX)
trap 'rm -rf "$results"' EXIT
export QUILLBAR_LEAK_CHECK_RESULTS=$results QUILLBAR_LEAK_CHECK_UPDATES=$updates
export QUILLBAR_LEAK_CHECK_BINARY=$build/src/platform/linux/quillbar-tenth-second-schedule
# Under valgrind an update takes some tens of milliseconds; this is ample.
export QUILLBAR_LEAK_CHECK_TIMEOUT=$((60 + updates * 2))
QUILLBAR_BUILD_DIR=$build "$here/scripts/run-with-fixture.sh" --scenario good --quillbar "$script" \
  --viewer "$build/tools/panel_viewer/quillbar-panel-viewer" >"$results/run.log" 2>&1 || true

log=$results/valgrind.log
made=$(cat "$results/updates" 2>/dev/null || echo 0)
status=$(cat "$results/status" 2>/dev/null || echo none)
if [ -e "$log" ]; then
  # The summary of the process quillbar ran as, not of children (none).
  grep -E 'definitely lost|indirectly lost|possibly lost|still reachable|ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== *//'
fi
echo "updates made: $made; valgrind exit status: $status"
# What quillbar said on standard error (valgrind writes to its own log), and
# the last label the panel showed.
grep -F '[quillbar stderr]' "$results/run.log" || true
grep '^label: ' "$results/run.log" | tail -n 1 || true

failures=()
[ -e "$log" ] || failures+=("valgrind wrote no log")
[ "$made" -ge "$updates" ] || failures+=("only $made of $updates updates were made")
grep -qF 'data pull failed' "$results/run.log" && failures+=("a fetch failed")
[ "$status" = 0 ] || failures+=("valgrind exited with status $status")
grep -q 'ERROR SUMMARY: 0 errors' "$log" 2>/dev/null || failures+=("memcheck counted errors or did not finish")
grep -qE 'definitely lost: [1-9]|indirectly lost: [1-9]' "$log" 2>/dev/null && failures+=("blocks were lost")
if [ ${#failures[@]} -gt 0 ]; then
  for failure in "${failures[@]}"; do echo "$0: FAILED: $failure" >&2; done
  echo "--- the run" >&2
  cat "$results/run.log" >&2
  [ -e "$log" ] && { echo "--- valgrind" >&2; cat "$log" >&2; }
  exit 1
fi
echo "$0: no memory error and no definite or indirect leak in $made updates"
