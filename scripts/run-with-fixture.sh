#!/usr/bin/env bash
# Runs quillbar as a user would see it, on a machine without a desktop: the
# release binary, unchanged, against the local fixture service, with a
# stand-in panel that prints the label and the menu rows each time they
# change (see scripts/in-fixture-namespace.sh for the set-up). Stops on
# Ctrl-C, or after --duration seconds.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}
quillbar=$build/src/platform/linux/quillbar
viewer=$build/tools/panel_viewer/quillbar-panel-viewer
duration=0
scenario=good
api_host=api.quillar.example

usage() {
  cat <<USAGE
usage: $0 [--duration SECONDS] [--scenario NAME] [--quillbar PATH] [--viewer PATH] [--api-host HOST]
  --duration  stop after this many seconds (default: run until Ctrl-C)
  --scenario  what the fixture answers (see tests/fixture/ticker_fixture.py; default: good)
  --quillbar  the quillbar binary to run (default: $quillbar)
  --api-host  the API host the binary was built for (default: $api_host)
USAGE
}

# Inside the namespace: quillbar, with its own lines marked, for the duration.
# The fixture holds its first answer until the panel has drawn the waiting
# state (its menu ends with Quit), so that the run shows both states however
# fast the answer would come.
if [ "${1:-}" = --run-quillbar ]; then
  quillbar=$2
  duration=$3
  scenario=$4
  started=$SECONDS
  "$quillbar" > >(sed -u 's/^/[quillbar stdout] /') 2> >(sed -u 's/^/[quillbar stderr] /' >&2) &
  quillbar_pid=$!
  trap 'kill "$quillbar_pid" 2>/dev/null; wait "$quillbar_pid"' EXIT
  for _ in $(seq 200); do grep -qsx '  Quit' "$QUILLBAR_PANEL_LOG" && break; sleep 0.05; done
  echo "$scenario" >"$QUILLBAR_FIXTURE_SCENARIO_FILE.next"
  mv -f "$QUILLBAR_FIXTURE_SCENARIO_FILE.next" "$QUILLBAR_FIXTURE_SCENARIO_FILE"
  if [ "$duration" != 0 ]; then
    remaining=$((duration - (SECONDS - started)))
    [ "$remaining" -le 0 ] || sleep "$remaining"
  else
    wait "$quillbar_pid"
  fi
  exit 0
fi

arguments=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --duration) duration=$2; shift 2 ;;
    --scenario) scenario=$2; shift 2 ;;
    --quillbar) quillbar=$2; shift 2 ;;
    --viewer) viewer=$2; shift 2 ;;
    --api-host) api_host=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[ -x "$quillbar" ] || { echo "$0: $quillbar is not built; build first (see README.md)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=QUILLBAR_BUILD_DIR "$0" "${arguments[@]}"

exec "$here/scripts/in-fixture-namespace.sh" --show-panel --scenario hold --viewer "$viewer" \
  --api-host "$api_host" -- "$0" --run-quillbar "$(realpath "$quillbar")" "$duration" "$scenario"
