#!/usr/bin/env bash
# The README's first command ends in scripts/run-with-fixture.sh, and the
# README shows what it prints: run it as a fresh machine would (a C locale,
# which the run shows as en_US; UTC) and compare, line for line, standard
# error included. Needs root, as the run does.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib/readme-snippet.sh
. "$here/scripts/lib/readme-snippet.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readme_snippet 'label: Fetching price...' >"$work/expected" || { echo "$0: README.md shows no run" >&2; exit 1; }
env -u LC_ALL -u LC_MONETARY -u LC_TIME LANG=C.UTF-8 TZ=UTC \
  "$here/scripts/run-with-fixture.sh" --duration "${QUILLBAR_RUN_SECONDS:-10}" >"$work/shown" 2>&1
if ! diff -u "$work/expected" "$work/shown"; then
  echo "$0: the run printed other lines than the README shows (- README, + the run)" >&2
  exit 1
fi
echo "the run printed what the README shows"
