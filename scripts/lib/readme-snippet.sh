# shellcheck shell=bash
# Sourced by the scripts that run the README's snippets as they stand there:
# scripts/hosts/common.sh (for the hosts that paste one) and
# scripts/check-command-bars.sh.

# readme_snippet TEXT: the first fenced block of README.md that holds TEXT,
# without its fences.
readme_snippet() {
  awk -v text="$1" '
    /^```/ {
      if (inside && index(block, text)) { printf "%s", block; found = 1; exit }
      inside = !inside
      block = ""
      next
    }
    inside { block = block $0 "\n" }
    END { exit !found }' "$here/README.md"
}
