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
# With --by-mapping, the Anonymous lines of /proc/PID/smaps summed by kind of
# mapping instead, one line per process, run and kind:
#   what run kind anon_kib
# kinds: heap (the brk heap, malloc's main arena), thread-stacks (the 8-MiB
# mappings glibc makes for threads, kept for reuse after a thread ends),
# thread-arenas (malloc arenas of other threads), other-mappings (the other
# anonymous mappings: libraries' .bss beyond their file, mmap'd blocks),
# files (copied-on-write pages of the program's and libraries' .data and
# relocations), stack (the main thread's), total.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/process-figures.sh"

names=()
paths=()
bare=
runs=5
settle=1
by_mapping=no
usage() { echo "usage: $0 --quillbar [NAME=]PATH [--quillbar NAME=PATH ...] --bare PATH [--runs N] [--by-mapping]" >&2; }
while [ $# -gt 0 ]; do
  case $1 in
    --quillbar)
      if [[ $2 == *=* ]]; then names+=("${2%%=*}"); paths+=("${2#*=}"); else names+=(quillbar); paths+=("$2"); fi
      shift 2 ;;
    --bare) bare=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --by-mapping) by_mapping=yes; shift ;;
    *) usage; exit 2 ;;
  esac
done
if [ ${#paths[@]} -eq 0 ] || [ ! -x "$bare" ]; then usage; exit 2; fi
for path in "${paths[@]}"; do [ -x "$path" ] || { usage; exit 2; }; done
[ -n "${QUILLBAR_FIXTURE_WORK:-}" ] || { echo "$0: run me under scripts/in-fixture-namespace.sh" >&2; exit 2; }

measured_pid=
trap '[ -z "$measured_pid" ] || kill "$measured_pid" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
results=$QUILLBAR_FIXTURE_WORK/memory.results

kinds=(heap thread-stacks thread-arenas other-mappings files stack total)

# kind anon_kib, one line per kind, from one read of smaps.
anonymous_by_kind() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = $6
      kind = name == "[heap]" ? "heap" : name == "[stack]" ? "stack" : name ~ /^\// ? "files" : name == "" ? "anon" : "none"
      next
    }
    $1 == "Size:" { size = $2 }
    $1 == "Anonymous:" {
      k = kind
      if (k == "anon") k = size == 8192 ? "thread-stacks" : size == 132 ? "thread-arenas" : "other-mappings"
      if (k != "none") { sum[k] += $2; total += $2 }
    }
    END {
      split("heap thread-stacks thread-arenas other-mappings files stack", order, " ")
      for (i = 1; i <= 6; i++) print order[i], sum[order[i]] + 0
      print "total", total + 0
    }' "/proc/$1/smaps"
}

measure() {
  if [ "$by_mapping" = yes ]; then
    anonymous_by_kind "$measured_pid" | while read -r kind kib; do
      printf '%s %s %s %s\n' "$1" "$2" "$kind" "$kib" | tee -a "$results"
    done
  else
    printf '%s %s %s %s %s\n' "$1" "$2" "$(memory_line "$measured_pid")" "$(thread_count "$measured_pid")" \
      "$(fd_count "$measured_pid")" | tee -a "$results"
  fi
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

if [ "$by_mapping" = yes ]; then echo "# what run kind anon_kib"; else echo "# what run rss_kib pss_kib private_kib anon_kib threads fds"; fi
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
  if [ "$by_mapping" = yes ]; then
    printf 'median %s' "$what"
    for kind in "${kinds[@]}"; do
      printf ' %s=%s' "$kind" "$(awk -v what="$what" -v kind="$kind" '$1 == what && $3 == kind { print $4 }' "$results" | median)"
    done
  else
    printf 'median %s -' "$what"
    for column in 3 4 5 6 7 8; do
      printf ' %s' "$(awk -v what="$what" -v column="$column" '$1 == what { print $column }' "$results" | median)"
    done
  fi
  echo
done
