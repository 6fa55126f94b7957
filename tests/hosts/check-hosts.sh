#!/usr/bin/env bash
# Fails when a real panel host loses quillbar's item, as read from the host
# itself (its watcher's list, and tesseract's reading of its screen), never
# from quillbar: GNOME Shell with the AppIndicator extension started fresh
# many times, since the extension's drop of an item depends on the order of
# replies at start; KDE Plasma once for the coin, the tooltip and the menu,
# and once with quillbar's widget in the panel for its tooltip without
# quillbar, the label, the watcher's restart, Quit, a long name and a
# vertical panel; XFCE's indicator plugin once for the label and the menu;
# waybar once with the README's custom module, for the price in the bar;
# LXQt's panel once with the README's custom command section (quillbar
# --once), and XFCE's Generic Monitor with the README's settings, for the
# price in the panel, and again for a fetch that fails (the fixture's
# html-error), for "no price" in the panel and, in genmon, the reason in
# its tooltip. Each start is a run of scripts/take-screenshots.sh in a
# namespace of its own.
#
# With a Debian 13 root (--debian-13-root, else $QUILLBAR_DEBIAN_13_ROOT, as
# scripts/test.sh leaves one with quillbar built at /quillbar/build: this
# waits for its ROOT.done), Debian 13's hosts too, installed into that root
# first: GNOME Shell 48 started fresh N times, each showing "Fetching
# price..." while the fixture holds its answer back and the price after
# it, KDE Plasma 6 once for the coin, the tooltip and the menu, and once
# with quillbar's widget as on Debian 12 less the watcher's restart, and
# once as a Wayland session (kwin_wayland, plasmashell its client) with
# quillbar's widget beside the tray, for the widget's label and menu, the
# coin, its tooltip and menu, and Quit.
# Usage: check-hosts.sh [--gnome-starts N] [--quillbar PATH]
#                       [--debian-13-root DIR] [--debian-13-gnome-starts N]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
gnome_starts=20
debian_13_root=${QUILLBAR_DEBIAN_13_ROOT:-}
debian_13_gnome_starts=10
options=()
usage="usage: $0 [--gnome-starts N] [--quillbar PATH] [--debian-13-root DIR] [--debian-13-gnome-starts N]"
while [ $# -gt 0 ]; do
  case $1 in
    --gnome-starts) gnome_starts=$2; shift 2 ;;
    --quillbar) options+=(--quillbar "$2"); shift 2 ;;
    --debian-13-root) debian_13_root=$2; shift 2 ;;
    --debian-13-gnome-starts) debian_13_gnome_starts=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
logs=$(mktemp -d /tmp/quillbar-host-check.XXXXXX)
failed=0

# run NAME HOST EXPECT [OPTION...]: one fresh start of HOST; says what it
# lacked.
run() {
  local name=$1 host=$2 expect=$3
  shift 3
  [ $# -gt 0 ] || set -- "${options[@]}"
  if "$here/scripts/take-screenshots.sh" --host "$host" --expect "$expect" --out "$logs/$name" "$@" \
    >"$logs/$name.log" 2>&1; then
    return 0
  fi
  echo "$name: $(grep -m 1 "$host: " "$logs/$name.log" || tail -n 1 "$logs/$name.log")"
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
# One start of the shell checks the widget's tooltip before quillbar runs,
# a long name after Quit, and a vertical panel last.
widget_checks=idle-tooltip,label,menu,quit,long-name,vertical
widget_checked="quillbar's widget says how to start quillbar while none runs, shows the label, its Quit ends quillbar, a long name leaves the price whole, and so does a vertical panel"
# Plasma 5's widget reads the item through the watcher, so the check
# restarts the watcher too; Plasma 6's follows quillbar's bus name instead
# (this machine's Plasma is 6 on Debian 13).
plasma_major=$(QT_QPA_PLATFORM=minimal plasmashell --version 2>/dev/null | sed -n 's/^plasmashell \([0-9]*\)\..*/\1/p')
if [ "$plasma_major" = 5 ]; then
  if run plasma-widget plasma-widget "$widget_checks,rewatch"; then
    echo "KDE Plasma: $widget_checked; the label comes back after the watcher's restart"
  else
    failed=1
  fi
elif run plasma-widget plasma-widget "$widget_checks"; then
  echo "KDE Plasma $plasma_major: $widget_checked"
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
if run lxqt-command-no-price lxqt-command no-price,label --scenario html-error "${options[@]}"; then
  echo "LXQt: after a failed fetch the README's custom command section shows no price and why in the panel"
else
  failed=1
fi
if run xfce-genmon-no-price xfce-genmon no-price,label,tooltip --scenario html-error "${options[@]}"; then
  echo "XFCE: after a failed fetch the README's Generic Monitor settings show no price, the reason in its tooltip"
else
  failed=1
fi

# session_left ROOT: the processes in ROOT that a host's session started
# (they carry its mark: mark_session in scripts/hosts/common.sh) and that
# outlived the host, "PID COMMAND" each.
session_left() {
  local root process
  root=$(realpath "$1")
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] || continue
    grep -qz '^QUILLBAR_HOST_SESSION=' "$process/environ" 2>/dev/null &&
      echo "${process#/proc/} $(tr '\0' ' ' <"$process/cmdline" 2>/dev/null)"
  done
  return 0
}

# Debian 13's hosts, in the root that the Debian 13 stage built quillbar in.
debian_13_hosts() {
  local root=$1 waited=0
  if [ -n "${QUILLBAR_DEBIAN_13_ROOT:-}" ] && [ "$root" = "$QUILLBAR_DEBIAN_13_ROOT" ]; then
    # Made beside this stage: its status lands in ROOT.done when it ends.
    until [ -s "$root.done" ]; do
      [ "$waited" -lt 3600 ] || { echo "Debian 13: its root was not ready within an hour"; return 1; }
      sleep 5
      waited=$((waited + 5))
    done
    [ "$(cat "$root.done")" = 0 ] || { echo "Debian 13: its stage failed, so its hosts are not checked"; return 1; }
  fi
  local started=$SECONDS
  if ! "$here/scripts/lib/in-root.sh" "$root" -- /quillbar/scripts/install-dependencies.sh --hosts \
    >"$logs/debian-13-install.log" 2>&1; then
    echo "Debian 13: installing the hosts failed: $(tail -n 1 "$logs/debian-13-install.log")"
    return 1
  fi
  echo "Debian 13: the hosts installed in $((SECONDS - started)) s (after $waited s waiting for the root)"
  local root_options=(--root "$root") shown=0 start status=0 left
  for ((start = 1; start <= debian_13_gnome_starts; start++)); do
    run "debian-13-gnome-$start" gnome waiting,label "${root_options[@]}" && shown=$((shown + 1))
  done
  echo "GNOME Shell 48: the waiting text, then the price, on the top bar in $shown of $debian_13_gnome_starts fresh starts"
  [ "$shown" -eq "$debian_13_gnome_starts" ] || status=1
  if run debian-13-plasma plasma icon,tooltip,menu "${root_options[@]}"; then
    echo "KDE Plasma 6: the coin in the tray, the price in its tooltip, the menu on a click"
  else
    status=1
  fi
  # Plasma 6's widget follows quillbar's bus name, not the watcher's list:
  # the watcher's restart is not its concern.
  if run debian-13-plasma-widget plasma-widget "$widget_checks" "${root_options[@]}"; then
    echo "KDE Plasma 6: $widget_checked"
  else
    status=1
  fi
  started=$SECONDS
  if run debian-13-plasma-wayland plasma-wayland label,icon,label-menu,coin-tooltip,coin-menu,quit \
    "${root_options[@]}"; then
    echo "KDE Plasma 6 on Wayland: the widget's label and its menu, the coin in the tray, its tooltip and" \
      "menu, and Quit, in $((SECONDS - started)) s"
  else
    status=1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "KDE Plasma 6 on Wayland: not root, so what its session left running is not checked"
  elif left=$(session_left "$root") && [ -n "$left" ]; then
    echo "KDE Plasma 6 on Wayland: its session's processes outlived it: $(paste -sd ";" <<<"$left")"
    status=1
  fi
  return "$status"
}
if [ -n "$debian_13_root" ]; then
  debian_13_hosts "$debian_13_root" || failed=1
fi

if [ "$failed" -eq 0 ]; then
  rm -rf "$logs"
else
  echo "the hosts' logs and last pictures: $logs" >&2
fi
exit "$failed"
