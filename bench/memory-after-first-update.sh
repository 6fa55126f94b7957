#!/usr/bin/env bash
# Memory of quillbar once its first price shows, against the bare process
# with the same stack (quillbar-bench-bare-stack): inside
# scripts/in-fixture-namespace.sh, RUNS times each, one process at a time
# and the processes in turn, reads /proc/PID/smaps_rollup SETTLE seconds
# after the price label (for quillbar) or after "ready" (for the bare
# process). --quillbar may be given more than once, as NAME=PATH, to compare
# builds in the same run.
#
# Prints one line per process and run, then the medians:
#   what run rss_kib pss_kib private_kib anon_kib threads fds
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/process-figures.sh"

names=()
paths=()
bare=
runs=5
settle=1
usage() { echo "usage: $0 --quillbar [NAME=]PATH [--quillbar NAME=PATH ...] --bare PATH [--runs N]" >&2; }
while [ $# -gt 0 ]; do
  case $1 in
    --quillbar)
      if [[ $2 == *=* ]]; then names+=("${2%%=*}"); paths+=("${2#*=}"); else names+=(quillbar); paths+=("$2"); fi
      shift 2 ;;
    --bare) bare=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) usage; exit 2 ;;
  esac
done
if [ ${#paths[@]} -eq 0 ] || [ ! -x "$bare" ]; then usage; exit 2; fi
for path in "${paths[@]}"; do [ -x "$path" ] || { usage; exit 2; }; done
[ -n "${QUILLBAR_FIXTURE_WORK:-}" ] || { echo "$0: run me under scripts/in-fixture-namespace.sh" >&2; exit 2; }

measured_pid=
trap '[ -z "$measured_pid" ] || kill "$measured_pid" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
results=$QUILLBAR_FIXTURE_WORK/memory.results

measure() {
  printf '%s %s %s %s %s\n' "$1" "$2" "$(memory_line "$measured_pid")" "$(thread_count "$measured_pid")" \
    "$(fd_count "$measured_pid")" | tee -a "$results"
  kill "$measured_pid"
  wait "$measured_pid" 2>/dev/null || true
  measured_pid=
}

wait_for_ready() {
  local step
  for ((step = 0; step < 200; step++)); do
    grep -q '^ready' "$1" && return 0
    sleep 0.05
  done
  echo "the bare process never said ready" >&2
  return 1
}

echo "# what run rss_kib pss_kib private_kib anon_kib threads fds"
for ((run = 1; run <= runs; run++)); do
  for index in "${!paths[@]}"; do
    shown=$(labels_shown "Quillar: ")
    "${paths[index]}" >/dev/null 2>&1 &
    measured_pid=$!
    wait_for_label_after "Quillar: " "$shown" 20
    sleep "$settle"
    measure "${names[index]}" "$run"
  done

  "$bare" >"$QUILLBAR_FIXTURE_WORK/bare.stdout" 2>&1 &
  measured_pid=$!
  wait_for_ready "$QUILLBAR_FIXTURE_WORK/bare.stdout"
  sleep "$settle"
  measure bare-stack "$run"
  rm -f "$QUILLBAR_FIXTURE_WORK/bare.stdout"
done

for what in "${names[@]}" bare-stack; do
  printf 'median %s -' "$what"
  for column in 3 4 5 6 7 8; do
    printf ' %s' "$(awk -v what="$what" -v column="$column" '$1 == what { print $column }' "$results" | median)"
  done
  echo
done
