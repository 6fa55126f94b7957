# Sourced by the package tests: counts checks and prints the closing line.

checks_passed=0
checks_failed=0

# check NAME COMMAND...: runs COMMAND, shows its output indented, counts it.
check() {
  local name=$1 output status
  shift
  output=$("$@" 2>&1) && status=0 || status=$?
  if [ -n "$output" ]; then printf '%s\n' "$output" | sed 's/^/    /'; fi
  if [ "$status" -eq 0 ]; then
    checks_passed=$((checks_passed + 1))
    echo "PASS $name"
  else
    checks_failed=$((checks_failed + 1))
    echo "FAIL $name"
  fi
}

# silent COMMAND...: succeeds only if COMMAND succeeds and prints nothing,
# for validators that report problems but still exit 0.
silent() {
  local output
  output=$("$@" 2>&1) || { printf '%s\n' "$output"; return 1; }
  [ -z "$output" ] || { printf '%s\n' "$output"; return 1; }
}

# finish: prints the closing line; the exit status is non-zero on a failure.
finish() {
  echo "$checks_passed passed, $checks_failed failed"
  [ "$checks_failed" -eq 0 ]
}
