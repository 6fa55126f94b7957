# shellcheck shell=bash
# Sourced by the scripts that run programs in the background, some under a
# private X server: scripts/take-screenshots.sh (through scripts/hosts/common.sh),
# scripts/check-polybar.sh, tests/package/user-unit-session.sh.

# wait_for SECONDS COMMAND...: retries COMMAND ten times a second until it
# succeeds or SECONDS have passed (a slow COMMAND, a picture read by OCR say,
# does not stretch the wait).
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# What the script started in the background; end_started_processes (its
# EXIT trap) ends them newest first, so that nothing outlives what it
# talks to.
pids=()
end_started_processes() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

# start_x_server DIR GEOMETRY: Xvfb on a free display (-displayfd, so that
# other X servers on the machine do not matter), its log in DIR/xvfb.log;
# exports DISPLAY. -noreset: an X server resets when its last client
# leaves, and refuses a client that connects meanwhile.
start_x_server() {
  Xvfb -displayfd 3 -noreset -screen 0 "$2" -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  pids+=("$!")
  wait_for 10 grep -q . "$1/display" || { cat "$1/xvfb.log" >&2; return 1; }
  DISPLAY=:$(cat "$1/display")
  export DISPLAY
}
