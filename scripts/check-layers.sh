#!/usr/bin/env bash
# Fails when an include crosses the layers the wrong way. The logic's
# subsystems depend one way: app on ticker and display, display on ticker,
# all three on the platform interface; none of them on a platform of its
# own (src/platform/linux), and the platform interface on none of them. The
# Linux platform reaches none of the logic either, but for the process
# entry (main.cc), which composes the two.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# folder: the folders under src/ its files may include from
declare -A allowed=(
  [app]="app ticker display platform"
  [display]="display ticker platform"
  [ticker]="ticker platform"
)
status=0
for folder in app display ticker platform; do
  while IFS=: read -r file _ included; do
    target=${included#*\"}
    target=${target%%/*}
    if [ "$folder" = platform ]; then
      ok="platform"
      case $file in
        src/platform/linux/main.cc) continue ;;
        src/platform/linux/*) ;;
        # The interface and its shared code, not the Linux parts under it.
        *) [[ $included == *'"platform/linux/'* ]] && ok="" ;;
      esac
    else
      ok=${allowed[$folder]}
      [[ $included == *'"platform/linux/'* ]] && ok=""
    fi
    if [[ " $ok " != *" $target "* ]]; then
      echo "$file: includes ${included#*#include } across the layers" >&2
      status=1
    fi
  done < <(grep -Hn '^#include "' -r "src/$folder" | sed 's/^\([^:]*\):[0-9]*:/\1::/')
done
exit "$status"
