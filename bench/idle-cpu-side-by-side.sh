#!/usr/bin/env bash
# Idle CPU and wakeups of quillbar once its price shows, side by side with
# the bare stack (quillbar-bench-bare-stack, which wakes on the same 2-s GLib
# tick and does nothing in it): inside scripts/in-fixture-namespace.sh, each
# round starts every process given (each quillbar on a session bus of its
# own, with no panel, as a session holds one quillbar item), waits for each
# quillbar's request to reach the fixture (one quillbar after the other, so
# that the requests are told apart; its price follows within milliseconds)
# and for the bare stack's "ready", lets them settle, then reads every
# thread's run time (schedstat) and context switches of all of them at the
# same two moments, WINDOW seconds apart.
#
# Usage: idle-cpu-side-by-side.sh --bare PATH [--bare NAME=PATH ...] --quillbar NAME=PATH [--quillbar NAME=PATH ...]
#                                 [--window SECONDS] [--rounds N]
# The first --bare is the one the ratios are taken against (named bare-stack
# unless it is given a name); further ones are measured beside it.
# Prints one line per process and round, then the medians over the rounds:
#   round name cpu_us_per_s wakeups_per_s main_thread_wakeups_per_tick cpu_vs_bare
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/process-figures.sh"

bare_names=()
bare_paths=()
names=()
paths=()
window=30
rounds=3
settle=3
tick=2
usage() { echo "usage: $0 --bare [NAME=]PATH [...] --quillbar NAME=PATH [...] [--window SECONDS] [--rounds N]" >&2; }
while [ $# -gt 0 ]; do
  case $1 in
    --bare)
      if [[ $2 == *=* ]]; then bare_names+=("${2%%=*}"); bare_paths+=("${2#*=}"); else bare_names+=(bare-stack); bare_paths+=("$2"); fi
      shift 2 ;;
    --quillbar) names+=("${2%%=*}"); paths+=("${2#*=}"); shift 2 ;;
    --window) window=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) usage; exit 2 ;;
  esac
done
if [ ${#bare_paths[@]} -eq 0 ] || [ ${#paths[@]} -eq 0 ]; then usage; exit 2; fi
for bare in "${bare_paths[@]}"; do [ -x "$bare" ] || { usage; exit 2; }; done
[ -n "${QUILLBAR_FIXTURE_WORK:-}" ] || { echo "$0: run me under scripts/in-fixture-namespace.sh" >&2; exit 2; }

running=()
buses=()
trap 'for pid in "${running[@]}" "${buses[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
results=$QUILLBAR_FIXTURE_WORK/idle.results

# sums PID: total run time in ns, total switches, and the main thread's switches
sums() {
  thread_lines "$1" | awk -v main="$1" '{ ns += $5; switches += $3 + $4; if ($1 == main) mainsw = $3 + $4 }
    END { print ns, switches, mainsw }'
}

echo "# round name cpu_us_per_s wakeups_per_s main_thread_wakeups_per_tick"
for ((round = 1; round <= rounds; round++)); do
  pids=()
  for index in "${!paths[@]}"; do
    requests=$(fixture_requests)
    # A session has one quillbar item: each build runs on a bus of its own.
    { read -r bus_address; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    buses+=("$bus_pid")
    DBUS_SESSION_BUS_ADDRESS=$bus_address "${paths[index]}" >/dev/null 2>&1 &
    pids+=("$!")
    running+=("$!")
    for ((step = 0; step < 400; step++)); do [ "$(fixture_requests)" -gt "$requests" ] && break; sleep 0.05; done
    [ "$(fixture_requests)" -gt "$requests" ] || { echo "${names[index]} made no request" >&2; exit 1; }
  done
  for index in "${!bare_paths[@]}"; do
    "${bare_paths[index]}" >"$QUILLBAR_FIXTURE_WORK/bare.stdout" 2>&1 &
    pids+=("$!")
    running+=("$!")
    for ((step = 0; step < 200; step++)); do grep -q '^ready' "$QUILLBAR_FIXTURE_WORK/bare.stdout" && break; sleep 0.05; done
  done
  sleep "$settle"

  declare -A before=()
  for pid in "${pids[@]}"; do before[$pid]=$(sums "$pid"); done
  started=$(date +%s.%N)
  sleep "$window"
  declare -A after=()
  for pid in "${pids[@]}"; do after[$pid]=$(sums "$pid"); done
  ended=$(date +%s.%N)
  seconds=$(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }')

  all_names=("${names[@]}" "${bare_names[@]}")
  for index in "${!pids[@]}"; do
    pid=${pids[index]}
    read -r ns0 sw0 main0 <<<"${before[$pid]}"
    read -r ns1 sw1 main1 <<<"${after[$pid]}"
    awk -v r="$round" -v n="${all_names[index]}" -v s="$seconds" -v t="$tick" \
      -v cpu=$((ns1 - ns0)) -v sw=$((sw1 - sw0)) -v main=$((main1 - main0)) \
      'BEGIN { printf "%d %s %.1f %.3f %.3f\n", r, n, cpu / 1000 / s, sw / s, main / (s / t) }' | tee -a "$results"
  done
  for pid in "${pids[@]}"; do kill "$pid"; wait "$pid" 2>/dev/null || true; done
  for pid in "${buses[@]}"; do kill "$pid" 2>/dev/null || true; done
  running=()
  buses=()
  rm -f "$QUILLBAR_FIXTURE_WORK/bare.stdout"
done

echo "# medians: name cpu_us_per_s wakeups_per_s main_thread_wakeups_per_tick cpu_vs_bare (median of the rounds' ratios)"
for name in "${names[@]}" "${bare_names[@]}"; do
  cpu=$(awk -v n="$name" '$2 == n { print $3 }' "$results" | median)
  wakeups=$(awk -v n="$name" '$2 == n { print $4 }' "$results" | median)
  main=$(awk -v n="$name" '$2 == n { print $5 }' "$results" | median)
  ratio=$(awk -v n="$name" -v reference="${bare_names[0]}" '$2 == n { cpu[$1] = $3 } $2 == reference { bare[$1] = $3 }
    END { for (r in cpu) print cpu[r] / bare[r] }' "$results" | median)
  echo "median $name $cpu $wakeups $main $ratio"
done
