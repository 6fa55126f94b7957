# shellcheck shell=bash
# Shell functions that the measurement scripts source: reading a running
# process's figures from /proc, and driving the set-up that
# scripts/in-fixture-namespace.sh made. Sizes are in KiB, as /proc gives them.

fd_count() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 | wc -l; }
thread_count() { find "/proc/$1/task" -mindepth 1 -maxdepth 1 | wc -l; }

# One line: rss pss private anonymous (KiB), from one read of the file so
# that the columns describe the same moment.
memory_line() {
  awk '$1 == "Rss:" { rss = $2 } $1 == "Pss:" { pss = $2 } $1 == "Anonymous:" { anonymous = $2 }
       $1 == "Private_Clean:" || $1 == "Private_Dirty:" { private += $2 }
       END { print rss, pss, private, anonymous }' "/proc/$1/smaps_rollup"
}

# Rewrites the fixture's scenario file whole: the fixture reads it on every
# request, and a rename is never seen half-written.
set_scenario() {
  printf '%s\n' "$1" >"$QUILLBAR_FIXTURE_SCENARIO_FILE.next"
  mv -f "$QUILLBAR_FIXTURE_SCENARIO_FILE.next" "$QUILLBAR_FIXTURE_SCENARIO_FILE"
}

# How many times the panel has drawn a label starting with PREFIX.
labels_shown() {
  grep -c "^label: $1" "$QUILLBAR_PANEL_LOG" || true
}

# Waits until the panel has drawn more than COUNT labels starting with
# PREFIX, for at most SECONDS; fails if it never does.
wait_for_label_after() {
  local prefix=$1 count=$2 seconds=$3 step
  for ((step = 0; step < seconds * 20; step++)); do
    [ "$(labels_shown "$prefix")" -gt "$count" ] && return 0
    sleep 0.05
  done
  echo "no label \"$prefix...\" within $seconds s" >&2
  return 1
}

fixture_requests() {
  grep -c '^request GET' "$QUILLBAR_FIXTURE_LOG" || true
}

median() { sort -n | awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'; }

# One line per thread of PID:
#   tid name voluntary_switches involuntary_switches cpu_ns cpu_ticks
# cpu_ns is the scheduler's run time (schedstat), cpu_ticks utime + stime.
# The name is the thread's comm with blanks made "_".
thread_lines() {
  local task tid name
  for task in /proc/"$1"/task/*; do
    tid=${task##*/}
    name=$(tr ' ' '_' <"$task/comm")
    printf '%s %s %s %s %s %s\n' "$tid" "$name" \
      "$(awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "$task/status")" \
      "$(awk '$1 == "nonvoluntary_ctxt_switches:" { print $2 }' "$task/status")" \
      "$(awk '{ print $1 }' "$task/schedstat")" \
      "$(sed 's/^.*) //' "$task/stat" | awk '{ print $12 + $13 }')"
  done 2>/dev/null
}

# utime + stime of the whole process, exited threads included, in ticks.
process_cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# read_quillbar_and_window DEFAULT_SECONDS ARG...: sets quillbar and window
# from --quillbar PATH [--window SECONDS], and checks the script runs where
# scripts/in-fixture-namespace.sh set things up.
read_quillbar_and_window() {
  window=$1
  shift
  quillbar=
  local usage="usage: $0 --quillbar PATH [--window SECONDS]"
  while [ $# -gt 0 ]; do
    case $1 in
      --quillbar) quillbar=$2; shift 2 ;;
      --window) window=$2; shift 2 ;;
      *) echo "$usage" >&2; exit 2 ;;
    esac
  done
  [ -x "$quillbar" ] || { echo "$usage" >&2; exit 2; }
  [ -n "${QUILLBAR_FIXTURE_WORK:-}" ] || { echo "$0: run me under scripts/in-fixture-namespace.sh" >&2; exit 2; }
}
