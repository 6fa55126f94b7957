#!/usr/bin/env bash
# Counts a running quillbar's wakeups and CPU time once its price shows:
# inside scripts/in-fixture-namespace.sh, starts the binary, waits for the
# price label, lets it settle, then reads every thread's context switches
# and run time at the start and the end of a window of WINDOW seconds.
# Every wakeup of a thread follows one switch away from it (a voluntary one
# when it blocks in poll, an involuntary one when it is preempted), so the
# switches are the wakeups.
#
# Prints one line per thread, then the process:
#   tid name voluntary involuntary switches_per_s cpu_ms cpu_ms_per_s
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/process-figures.sh"

settle=3
read_quillbar_and_window 60 "$@"

"$quillbar" >"$QUILLBAR_FIXTURE_WORK/quillbar.stdout" 2>"$QUILLBAR_FIXTURE_WORK/quillbar.stderr" &
quillbar_pid=$!
trap 'kill "$quillbar_pid" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
wait_for_label_after "Quillar: " 0 20
requests_before=$(fixture_requests)
sleep "$settle"

before=$QUILLBAR_FIXTURE_WORK/threads.before
after=$QUILLBAR_FIXTURE_WORK/threads.after
thread_lines "$quillbar_pid" >"$before"
ticks_before=$(process_cpu_ticks "$quillbar_pid")
started=$(date +%s.%N)
sleep "$window"
thread_lines "$quillbar_pid" >"$after"
ticks_after=$(process_cpu_ticks "$quillbar_pid")
ended=$(date +%s.%N)

echo "# window $(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.2f", b - a }') s after the price showed;" \
  "fixture requests in it: $(($(fixture_requests) - requests_before))"
echo "# tid name voluntary involuntary switches_per_s cpu_ms cpu_ms_per_s"
# A thread missing from one side started or ended within the window.
awk -v seconds="$(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }')" '
  FNR == NR { name[$1] = $2; voluntary[$1] = $3; involuntary[$1] = $4; ns[$1] = $5; next }
  {
    if (!($1 in name)) { printf "%s %s started in the window\n", $1, $2; next }
    v = $3 - voluntary[$1]; i = $4 - involuntary[$1]; cpu = ($5 - ns[$1]) / 1e6
    printf "%s %s %d %d %.3f %.3f %.4f\n", $1, $2, v, i, (v + i) / seconds, cpu, cpu / seconds
    totalv += v; totali += i; totalcpu += cpu; seen[$1] = 1
  }
  END {
    for (tid in name) if (!(tid in seen)) printf "%s %s ended in the window\n", tid, name[tid]
    printf "all-threads - %d %d %.3f %.3f %.4f\n", totalv, totali, (totalv + totali) / seconds, totalcpu, totalcpu / seconds
  }' "$before" "$after"
echo "# utime+stime of the process over the window: $((ticks_after - ticks_before)) ticks of 1/$(getconf CLK_TCK) s"
