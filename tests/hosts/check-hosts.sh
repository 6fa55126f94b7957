#!/usr/bin/env bash
# Fails when a real panel host loses quillbar's item, as read from the host
# itself (its watcher's list, and tesseract's reading of its screen), never
# from quillbar: GNOME Shell with the AppIndicator extension started fresh
# many times, since the extension's drop of an item depends on the order of
# replies at start; KDE Plasma once for the coin, the tooltip and the menu,
# and once with quillbar's widget in the panel for the label, the watcher's
# restart and Quit; XFCE's indicator plugin once for the label and the menu;
# waybar once with the README's custom module, for the price in the bar;
# LXQt's panel once with the README's custom command section (quillbar
# --once), and XFCE's Generic Monitor with the README's settings, for the
# price in the panel. Each start is a run of scripts/take-screenshots.sh in
# a namespace of its own.
# Usage: check-hosts.sh [--gnome-starts N] [--quillbar PATH]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
gnome_starts=20
options=()
while [ $# -gt 0 ]; do
  case $1 in
    --gnome-starts) gnome_starts=$2; shift 2 ;;
    --quillbar) options+=(--quillbar "$2"); shift 2 ;;
    *) echo "usage: $0 [--gnome-starts N] [--quillbar PATH]" >&2; exit 2 ;;
  esac
done
logs=$(mktemp -d /tmp/quillbar-host-check.XXXXXX)
failed=0

# run NAME HOST EXPECT: one fresh start of HOST; says what it lacked.
run() {
  if "$here/scripts/take-screenshots.sh" --host "$2" --expect "$3" --out "$logs/$1" "${options[@]}" \
    >"$logs/$1.log" 2>&1; then
    return 0
  fi
  echo "$1: $(grep -m 1 "$2: " "$logs/$1.log" || tail -n 1 "$logs/$1.log")"
  return 1
}

shown=0
for ((start = 1; start <= gnome_starts; start++)); do
  run "gnome-$start" gnome label && shown=$((shown + 1))
done
echo "GNOME Shell: the label on the top bar and the item in the watcher's list in $shown of $gnome_starts fresh starts"
[ "$shown" -eq "$gnome_starts" ] || failed=1

if run plasma plasma icon,tooltip,menu; then
  echo "KDE Plasma: the coin in the tray, the price in its tooltip, the menu on a click"
else
  failed=1
fi
if run plasma-widget plasma-widget label,rewatch,menu,quit; then
  echo "KDE Plasma: quillbar's widget shows the label, again after the watcher's restart, and its Quit ends quillbar"
else
  failed=1
fi
if run xfce xfce label,menu; then
  echo "XFCE: the label in the indicator plugin, the menu on a click"
else
  failed=1
fi

if run waybar-module waybar-module label; then
  echo "waybar: the README's custom module shows the price in the bar"
else
  failed=1
fi

if run lxqt-command lxqt-command label; then
  echo "LXQt: the README's custom command section shows the price in the panel"
else
  failed=1
fi
if run xfce-genmon xfce-genmon label,tooltip; then
  echo "XFCE: the README's Generic Monitor settings show the price in the panel, the detail in its tooltip"
else
  failed=1
fi

if [ "$failed" -eq 0 ]; then
  rm -rf "$logs"
else
  echo "the hosts' logs and last pictures: $logs" >&2
fi
exit "$failed"
