#!/usr/bin/env bash
# Soaks a running quillbar: inside scripts/in-fixture-namespace.sh, starts the
# binary, waits for its first price, then for DURATION seconds moves the
# fixture to the next scenario of CYCLE after every request it logs, and
# samples the process every SAMPLE seconds. Built for a short-interval build
# (see docs/performance.md); the release intervals would make few requests.
#
# Prints one line per sample, and a last one, "settled", taken after the
# flipping has stopped and the fixture has answered good for SETTLE seconds
# (a sample can catch a large answer being decoded):
#   seconds requests labels failures rss_kib pss_kib private_kib anon_kib fds threads
# requests: GETs the fixture logged; labels: price labels the panel drew
# (a repeat of the same label is not drawn again); failures: "data pull
# failed" lines quillbar printed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/process-figures.sh"

quillbar=
duration=600
sample_every=30
settle=3
cycle=(good html-error good-2 json-object good truncated-json good-2 empty-array good invalid-utf8 good-2 deep-nesting)

usage() {
  echo "usage: $0 --quillbar PATH [--duration SECONDS] [--sample-every SECONDS] [--cycle 'SCENARIO...']" >&2
}
while [ $# -gt 0 ]; do
  case $1 in
    --quillbar) quillbar=$2; shift 2 ;;
    --duration) duration=$2; shift 2 ;;
    --sample-every) sample_every=$2; shift 2 ;;
    --cycle) read -r -a cycle <<<"$2"; shift 2 ;;
    *) usage; exit 2 ;;
  esac
done
[ -x "$quillbar" ] || { usage; exit 2; }
[ -n "${QUILLBAR_FIXTURE_WORK:-}" ] || { echo "$0: run me under scripts/in-fixture-namespace.sh" >&2; exit 2; }

stdout_file=$QUILLBAR_FIXTURE_WORK/quillbar.stdout
failures() { grep -c '^data pull failed' "$stdout_file" || true; }

set_scenario "${cycle[0]}"
"$quillbar" >"$stdout_file" 2>"$QUILLBAR_FIXTURE_WORK/quillbar.stderr" &
quillbar_pid=$!
tail_pid=
stop() {
  # The flipper ends by itself once its tail is gone.
  [ -z "$tail_pid" ] || kill "$tail_pid" 2>/dev/null || true
  kill "$quillbar_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT

wait_for_label_after "Quillar: " 0 20

# One step along the cycle per logged request: the fixture reads the file
# when it answers, so consecutive requests see consecutive scenarios. The
# loop ends when its tail does: at the end of the soak, or with quillbar.
flip_on_every_request() {
  local index=0 line
  while read -r line; do
    case $line in
      "request GET"*)
        index=$(((index + 1) % ${#cycle[@]}))
        set_scenario "${cycle[index]}"
        ;;
    esac
  done
}
requests_fifo=$QUILLBAR_FIXTURE_WORK/requests.fifo
mkfifo "$requests_fifo"
tail --pid="$quillbar_pid" -n 0 -F "$QUILLBAR_FIXTURE_LOG" >"$requests_fifo" 2>/dev/null &
tail_pid=$!
flip_on_every_request <"$requests_fifo" &

echo "# cycle: ${cycle[*]}"
echo "# seconds requests labels failures rss_kib pss_kib private_kib anon_kib fds threads"
sample() {
  printf '%s %s %s %s %s %s %s\n' "$1" "$(fixture_requests)" "$(labels_shown "Quillar: ")" "$(failures)" \
    "$(memory_line "$quillbar_pid")" "$(fd_count "$quillbar_pid")" "$(thread_count "$quillbar_pid")"
}
start=$SECONDS
sample 0
for ((elapsed = sample_every; elapsed <= duration; elapsed += sample_every)); do
  wait_seconds=$((start + elapsed - SECONDS))
  [ "$wait_seconds" -le 0 ] || sleep "$wait_seconds"
  kill -0 "$quillbar_pid" 2>/dev/null || { echo "quillbar ended early" >&2; exit 1; }
  sample "$elapsed"
done
kill "$tail_pid" 2>/dev/null || true
wait "$tail_pid" 2>/dev/null || true
set_scenario good
sleep "$settle"
sample settled
