#!/usr/bin/env bash
# A yardstick for the time to the price: the curl command-line tool fetching
# the same ticker URL from the same fixture, exec to exit, RUNS times, inside
# scripts/in-fixture-namespace.sh. Prints min, median and max in milliseconds.
set -euo pipefail

runs=${1:-25}
url=https://${2:-api.quillar.example}/v1/ticker/quillar/
times=()
for ((run = 1; run <= runs; run++)); do
  start=$EPOCHREALTIME
  curl --silent --fail --cacert /etc/ssl/certs/ca.pem --output /dev/null "$url"
  end=$EPOCHREALTIME
  times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
  { value[NR] = $1 }
  END {
    median = (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
    printf "curl exec to exit over %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n", runs, value[1], median, value[NR]
  }'
