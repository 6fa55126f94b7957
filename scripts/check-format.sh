#!/usr/bin/env bash
# Fails when a C++ file strays from .clang-format; `--fix` rewrites them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format-14 "${mode[@]}"
