#!/usr/bin/env bash
# A cross-check of bench/wakeups-after-price.sh from the system calls: inside
# scripts/in-fixture-namespace.sh, starts quillbar, waits for the price label,
# then traces its poll calls (GLib's main loops block in poll) for WINDOW
# seconds with strace and counts them per thread, and how many of them
# blocked (a time-out other than 0). Tracing slows each call; the counts,
# not the times, are the figures.
#
# Prints: tid name poll_calls blocking_calls blocking_per_s
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/process-figures.sh"

read_quillbar_and_window 30 "$@"

"$quillbar" >/dev/null 2>&1 &
quillbar_pid=$!
trap 'kill "$quillbar_pid" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
wait_for_label_after "Quillar: " 0 20
sleep 3

names=$QUILLBAR_FIXTURE_WORK/thread.names
for task in /proc/"$quillbar_pid"/task/*; do printf '%s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")"; done >"$names"
trace=$QUILLBAR_FIXTURE_WORK/poll.trace
timeout --signal=INT "$window" strace -f -qq -p "$quillbar_pid" -e trace=poll,ppoll,epoll_wait -o "$trace" || true

echo "# $window s traced after the price showed"
echo "# tid name poll_calls blocking_calls blocking_per_s"
# strace -f -o writes "TID call(...) = result"; an interrupted call comes as
# "<unfinished ...>" and "<... resumed>": only the first half is counted.
awk -v seconds="$window" '
  FNR == NR { name[$1] = $2; next }
  $2 ~ /^(poll|ppoll|epoll_wait)\(/ {
    calls[$1]++
    if ($0 !~ /, 0\)( = | <unfinished)/) blocking[$1]++
  }
  END {
    for (tid in name) printf "%s %s %d %d %.3f\n", tid, name[tid], calls[tid], blocking[tid], blocking[tid] / seconds
  }' "$names" "$trace" | sort -n
