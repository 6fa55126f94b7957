#!/usr/bin/env bash
# Fails when a C++ file strays from .clang-format; `--fix` rewrites them.
# Uses the release's clang-format (14 on Debian 12, 19 on Debian 13); the
# tree is kept formatted alike for both.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/debian-release.sh
formatter=clang-format-$clang_version
command -v "$formatter" >/dev/null || { echo "$0: $formatter is missing: run scripts/install-dependencies.sh --tests" >&2; exit 1; }
mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)
# A copy of the tree without git (the fresh Debian 13 root's) has its
# sources only.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cc' '*.h'
else
  find bench src tests tools \( -name '*.cc' -o -name '*.h' \) -print0
fi | xargs -0 "$formatter" "${mode[@]}"
