#!/usr/bin/env bash
# Brings up a real panel host headless or under Xvfb, in the namespace that
# scripts/in-fixture-namespace.sh makes (the local fixture, a private session
# bus), starts quillbar there, and reads back from the host what it shows:
# the label or the coin in the panel, the tooltip on hover, and what a left
# and a right click open. Saves the pictures into the output folder:
#   HOST-panel.png    the panel with the item
#   HOST-tooltip.png  the tooltip, where the host shows one
#   HOST-menu.png     the open menu
# (HOST-ITEM-tooltip.png and HOST-ITEM-menu.png for each item of a host
# that shows two, its widget's label and the tray's coin, as host_items names)
# and prints the host's row of the README's table. Each host lives in
# scripts/hosts/HOST.sh; the waybar-module host puts quillbar's text-bar
# output into a waybar custom module, and the lxqt-command and xfce-genmon
# hosts quillbar --once into LXQt's custom command plugin and XFCE's Generic
# Monitor.
#
# Usage: take-screenshots.sh [--host HOST] [--quillbar PATH] [--out DIR] [--expect WHAT,...]
#                            [--scenario NAME] [--root DIR]
#   --host    xfce (default), xfce-tray, gnome, plasma, plasma-widget,
#             plasma-wayland (Plasma 6 only), waybar,
#             waybar-module, mate, mate-tray, lxqt, lxqt-command, xfce-genmon
#   --scenario  what the fixture answers (default: good), e.g. markup-name
#   --expect  fail unless the host shows these: label, icon, tooltip, menu
#             (by either click); waiting: the label "Fetching price..." while
#             the fixture holds its answer back, before the price; quit: Quit,
#             clicked in the menu, ends quillbar with status 0 and takes the
#             label and the coin off the panel; rewatch: the label leaves the
#             panel with the host's watcher and comes back when it restarts
#             (hosts that define host_stop_watcher and host_start_watcher);
#             ITEM-tooltip, ITEM-menu: as tooltip and menu, for each ITEM
#             (label, coin) of a host that shows two; an expectation that
#             this host does not look at fails;
#             no-price: for a --scenario whose fetch fails (html-error), the
#             label and the tooltip read "no price" and "the fetch failed"
#             instead of the price and its detail, in the pictures
#             HOST-no-price-panel.png and HOST-no-price-tooltip.png;
#             any other WHAT, a check of the host's own (host_check_WHAT);
#             with only label, icon, waiting or no-price, no pointer is used
#   --root    bring up the host of the Debian installed in the root folder DIR
#             (scripts/lib/in-root.sh), with the quillbar built there:
#             --quillbar is a path in DIR, $QUILLBAR_ROOT_BUILD_DIR/src/platform/linux/quillbar
#             unless given (/quillbar/build by default); the pictures still go to --out
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quillbar=${QUILLBAR_BUILD_DIR:-$here/build}/src/platform/linux/quillbar
out=$here/docs/hosts
host=xfce
expect=
api_host=api.quillar.example
inside=no
scenario=good
root=
quillbar_given=no
usage="usage: $0 [--host HOST] [--quillbar PATH] [--out DIR] [--expect label,icon,tooltip,menu,waiting,quit,rewatch,no-price] [--scenario NAME] [--root DIR]"
arguments=("$@")

while [ $# -gt 0 ]; do
  case $1 in
    --host) host=$2; shift 2 ;;
    --quillbar) quillbar=$2; quillbar_given=yes; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --expect) expect=$2; shift 2 ;;
    --scenario) scenario=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    --inside-namespace) inside=yes; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
[ -f "$here/scripts/hosts/$host.sh" ] || { echo "$0: no host $host" >&2; echo "$usage" >&2; exit 2; }
options=(--host "$host" --expect "$expect" --scenario "$scenario")

if [ -n "$root" ]; then
  [ "$(id -u)" -eq 0 ] || exec sudo "$0" "${arguments[@]}"
  [ "$quillbar_given" = yes ] || quillbar=${QUILLBAR_ROOT_BUILD_DIR:-/quillbar/build}/src/platform/linux/quillbar
  [ -x "$root/$quillbar" ] || { echo "$0: $quillbar is not built in $root" >&2; exit 1; }
  mkdir -p "$out"
  inside_out=/tmp/quillbar-screenshots
  exec "$here/scripts/lib/in-root.sh" "$root" "$(realpath "$out")=$inside_out" -- \
    /quillbar/scripts/take-screenshots.sh "${options[@]}" --quillbar "$quillbar" --out "$inside_out"
fi

quillbar=$(realpath "$quillbar")
[ -x "$quillbar" ] || { echo "$0: $quillbar is not built" >&2; exit 1; }

if [ "$inside" = no ]; then
  [ "$(id -u)" -eq 0 ] || exec sudo "$0" "${options[@]}" --quillbar "$quillbar" --out "$out"
  mkdir -p "$out"
  exec "$here/scripts/in-fixture-namespace.sh" --viewer none --api-host "$api_host" --scenario "$scenario" -- \
    "$0" --inside-namespace "${options[@]}" --quillbar "$quillbar" --out "$(realpath "$out")"
fi

# shellcheck source=hosts/common.sh
. "$here/scripts/hosts/common.sh"
# shellcheck disable=SC1090
. "$here/scripts/hosts/$host.sh"
for program in "${host_programs[@]}" convert identify tesseract gdbus; do
  command -v "$program" >/dev/null || fail "$program is missing (see the README)"
done
# Fixed texts whatever the caller's locale and zone. quillbar alone gets
# en_US: it reads the variable itself and needs no generated glibc locale.
export LANG=C.UTF-8 TZ=UTC
unset LC_ALL LC_MONETARY LC_TIME SESSION_MANAGER

wants() { [[ ,$expect, == *,$1,* ]]; }
fails=()
# What was looked at: an expectation that nothing here looks at fails
# rather than passing unseen (coin-menu asked of a host with one item).
looked_at=()
expected() {
  looked_at+=("$1")
  if wants "$1" && [ "$2" = no ]; then fails+=("$1"); fi
}

# The pictures' names, and what shows the label and the tooltip: a failed
# fetch shows "no price" in the price's place.
shot=$host
label_word=Quil
if wants no-price; then
  looked_at+=(no-price)
  shot=$host-no-price
  label_text=${no_price_label_text:-no price}
  label_word=price
  menu_text='the fetch failed'
fi

# Whether the pointer reads tooltips and clicks, which some hosts prepare for.
pointer_used=no
if [ -z "$expect" ] || [[ ,$expect, =~ ,([a-z]+-)?(tooltip|menu), ]] || wants quit; then pointer_used=yes; fi

# The panel strip, cut from a whole picture of the screen.
shoot_panel() {
  host_shoot "$work/screen.png"
  convert "$work/screen.png" -crop "$panel_box" +repage "$work/panel.png"
}
# Whether the panel shows the label: as tesseract reads the picture, or
# where a host's reading of it is more reliable (what a widget of ours says
# it holds), as the host tells.
label_shown() {
  if declare -f host_label_shown >/dev/null; then
    host_label_shown
  else
    shows "$work/panel.png" "$label_text"
  fi
}
# The checks a host adds for what it is asked for: host_check_WHAT (dashes
# as underscores) prints what it saw and fails when the host did not show
# it; run before quillbar starts for those in host_checks_before_quillbar,
# else after the others.
host_checks() {
  local when=$1 wanted name early
  IFS=, read -ra wanted <<<"$expect"
  for name in "${wanted[@]}"; do
    declare -f "host_check_${name//-/_}" >/dev/null || continue
    early=no
    [[ " ${host_checks_before_quillbar[*]:-} " != *" $name "* ]] || early=yes
    [ "$early" = "$when" ] || continue
    if "host_check_${name//-/_}"; then expected "$name" yes; else expected "$name" no; fi
  done
}

monitor_bus
host_up
title=$(host_title)
host_checks yes
# While the fixture holds its answer back, quillbar shows its waiting text.
set_scenario() {
  echo "$1" >"$QUILLBAR_FIXTURE_SCENARIO_FILE.new"
  mv "$QUILLBAR_FIXTURE_SCENARIO_FILE.new" "$QUILLBAR_FIXTURE_SCENARIO_FILE"
}
if wants waiting; then set_scenario hold; fi
start_quillbar() {
  start quillbar env LANG=en_US.UTF-8 "$quillbar"
  quillbar_pid=${pids[-1]}
  quillbar_exe=$quillbar
}
if declare -f host_start_quillbar >/dev/null; then
  host_start_quillbar
else
  start_quillbar
fi
if [ -n "${watcher_name:-}" ]; then
  wait_for 30 watcher_lists_quillbar || fail "the host's watcher never listed quillbar's item"
fi

if wants waiting; then
  waiting=no
  panel_waits() {
    shoot_panel
    shows "$work/panel.png" "$waiting_text"
  }
  wait_for 30 panel_waits && waiting=yes
  # As with the price below: look again once the host had time to drop it.
  sleep 3
  panel_waits || waiting=no
  convert "$work/panel.png" -strip "$out/$shot-waiting.png"
  echo "waiting text in the panel: $waiting"
  expected waiting "$waiting"
  set_scenario "$scenario"
fi
panel_shows_item() {
  shoot_panel
  [ "$(coin_pixels "$work/panel.png")" -ge 20 ] || label_shown
}
wait_for 30 panel_shows_item || true
# A host that takes the item and throws it away again does so within a
# second or two of its first property fetch: look again after that.
sleep 3
shoot_panel
cp "$work/screen.png" "$work/base.png"
convert "$work/panel.png" -strip "$out/$shot-panel.png"
label=no icon=no
label_shown && label=yes
[ "$(coin_pixels "$work/panel.png")" -ge 20 ] && icon=coin
expected label "$label"
expected icon "${icon/coin/yes}"
if [ -n "${watcher_name:-}" ] && ! watcher_lists_quillbar; then
  fails+=("the watcher's list")
fi

if wants rewatch; then
  declare -f host_stop_watcher >/dev/null || fail "this host cannot restart its watcher"
  rewatch=no
  panel_without_label() { shoot_panel && ! label_shown; }
  panel_with_label() { shoot_panel && label_shown; }
  host_stop_watcher
  if ! wait_for 20 panel_without_label; then
    echo "the label stayed on the panel without the watcher" >&2
  else
    host_start_watcher
    # quillbar registers again with the new watcher, and the host reads it anew.
    if wait_for 30 panel_with_label; then
      rewatch=yes
    else
      echo "the label did not come back with the new watcher" >&2
    fi
  fi
  echo "the label leaves with the watcher and comes back with it: $rewatch"
  expected rewatch "$rewatch"
  shoot_panel
  cp "$work/screen.png" "$work/base.png"
fi

# The items to point at: where a host shows quillbar's item twice (its
# widget's label beside the tray's coin) it names both in host_items, and
# each has its own expectations and pictures (label-menu, coin-tooltip,
# HOST-coin-menu.png); else the one item is the label's first word, or the
# coin.
items=("${host_items[@]:-item}")
declare -A tooltip_of left_of right_of
for item in "${items[@]}"; do tooltip_of[$item]=- left_of[$item]=- right_of[$item]=-; done
if [ "$pointer_used" = yes ]; then
  read -r panel_w panel_h panel_x panel_y < <(tr 'x+' '  ' <<<"$panel_box")
  # Off the panel: below a panel at the top, above one at the bottom, where
  # tooltips and menus open.
  off_panel() {
    local w h
    read -r w h <<<"$(identify -format '%w %h' "$1")"
    if [ "$panel_y" -eq 0 ]; then
      convert "$1" -crop "${w}x$((h - panel_h))+0+$panel_h" +repage "$2"
    else
      convert "$1" -crop "${w}x$panel_y+0+0" +repage "$2"
    fi
  }
  # A point on the empty desktop, away from the panel.
  rest_x=$((panel_w / 2)) rest_y=$((panel_y == 0 ? panel_h + 200 : panel_y - 200))
  [ -z "${host_rest:-}" ] || read -r rest_x rest_y <<<"$host_rest"

  # click BUTTON: what the click opened: menu (quillbar's), own menu (the host's own),
  # or nothing.
  click() {
    host_move "$rest_x" "$rest_y"
    sleep 0.5
    host_click "$1" "$item_x" "$item_y"
    sleep 1.5
    host_shoot "$work/click.png"
    off_panel "$work/click.png" "$work/click-off-panel.png"
    local text
    text=$(ocr "$work/click-off-panel.png")
    if grep -q "$menu_text" <<<"$text"; then
      echo menu
      [ -f "$menu_picture" ] ||
        crop_around "$work/click.png" "$(changed_box "$work/base.png" "$work/click.png")" "$menu_picture"
    elif grep -v Quillar <<<"$text" | grep -q '[[:alpha:]]\{4\}'; then
      echo "own menu"
    else
      echo nothing
    fi
    host_dismiss
    host_move "$rest_x" "$rest_y"
    sleep 0.5
  }

  # The label's place in the panel: where the host says it is, else where
  # tesseract reads its first word.
  label_at() {
    if declare -f host_label_at >/dev/null && host_label_at; then return 0; fi
    word_at "$work/panel.png" "$label_word" || true
  }
  for item in "${items[@]}"; do
    case $item in
      label) item_at=$(label_at) ;;
      coin) item_at=$([ "$icon" = no ] || coin_centre "$work/panel.png") ;;
      *)
        item_at=$(label_at)
        [ -n "$item_at" ] || [ "$icon" = no ] || item_at=$(coin_centre "$work/panel.png")
        ;;
    esac
    [ -n "$item_at" ] || fail "the panel shows no $item to point at"
    read -r item_x item_y <<<"$item_at"
    item_x=$((item_x + panel_x)) item_y=$((item_y + panel_y))
    named=
    [ "$item" = item ] || named=$item-

    # Of a host's two items, only the tooltips asked for: the widget's own
    # holds no price.
    tooltip=-
    if [ -z "$named" ] || [ -z "$expect" ] || wants "${named}tooltip"; then
      host_move "$item_x" "$item_y"
      sleep 2
      host_shoot "$work/hover.png"
      off_panel "$work/hover.png" "$work/hover-off-panel.png"
      tooltip=no
      # The item's tooltip holds its title; a text module's the detail rows.
      # "Quil" also finds the names of the scenarios that test what a host
      # makes of a name (markup-name: "Quil & <i>lar</i>").
      if shows "$work/hover-off-panel.png" "Quil\|$menu_text"; then
        tooltip=yes
        crop_around "$work/hover.png" "$(changed_box "$work/base.png" "$work/hover.png")" \
          "$out/$shot-${named}tooltip.png"
      fi
      expected "${named}tooltip" "$tooltip"
    fi

    menu_picture=$out/$shot-${named}menu.png
    rm -f "$menu_picture"
    left=$(click 1)
    right=$(click 3)
    menu=no
    [ "$left" != menu ] && [ "$right" != menu ] || menu=yes
    expected "${named}menu" "$menu"
    tooltip_of[$item]=$tooltip left_of[$item]=$left right_of[$item]=$right
  done

  # Quit, from the menu of the item pointed at last.
  if wants quit; then
    [ -n "${quillbar_pid:-}" ] || fail "this host starts quillbar itself: there is no Quit to check"
    quit=no
    if [ "$menu" = yes ]; then
      quit_button=1
      [ "$left" = menu ] || quit_button=3
      host_click "$quit_button" "$item_x" "$item_y"
      sleep 1.5
      host_shoot "$work/quit-menu.png"
      quit_at=$(word_at "$work/quit-menu.png" '^Quit$' || true)
    fi
    if [ -n "${quit_at:-}" ]; then
      read -r quit_x quit_y <<<"$quit_at"
      host_click 1 "$quit_x" "$quit_y"
      # Ended: gone, or a zombie that only the wait below reaps.
      quillbar_ended() { [ ! -e "/proc/$quillbar_pid" ] || grep -q '^State:[[:space:]]*Z' "/proc/$quillbar_pid/status"; }
      if wait_for 10 quillbar_ended; then
        quit_status=0
        wait "$quillbar_pid" || quit_status=$?
        # Nothing of the item stays behind: no stale price, no coin.
        panel_clear() { shoot_panel && ! label_shown && [ "$(coin_pixels "$work/panel.png")" -lt 20 ]; }
        if [ "$quit_status" -ne 0 ]; then
          echo "quillbar ended with status $quit_status on Quit" >&2
        elif wait_for 10 panel_clear; then
          quit=yes
        else
          echo "the label or the coin stayed on the panel after quillbar ended" >&2
        fi
      fi
    fi
    echo "Quit ends quillbar and clears the panel: $quit"
    expected quit "$quit"
  fi
fi

host_checks no

for item in "${items[@]}"; do
  named=$title
  [ "$item" = item ] || named="$title, pointed at the $item"
  echo "| $named | $label | ${icon/no/none} | ${tooltip_of[$item]} | ${left_of[$item]} | ${right_of[$item]} |"
done
IFS=, read -r -a asked <<<"$expect"
for wanted in "${asked[@]}"; do
  [[ " ${looked_at[*]} " == *" $wanted "* ]] || fails+=("$wanted (nothing looks at it here)")
done
[ ${#fails[@]} -eq 0 ] || fail "the host did not show: ${fails[*]}"
