#!/usr/bin/env bash
# Takes the README's pictures: quillbar in a real panel that draws labels
# (xfce4-panel with the indicator plugin and the Ayatana application
# indicator service) under Xvfb, against the local fixture, in the namespace
# that scripts/in-fixture-namespace.sh makes.
#   docs/panel-label.png  the panel with the label
#   docs/panel-menu.png   the same with the menu opened
# Usage: take-screenshots.sh [--quillbar PATH] [--out DIR]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quillbar=${QUILLBAR_BUILD_DIR:-$here/build}/src/platform/linux/quillbar
out=$here/docs
api_host=api.quillar.example
inside=no

while [ $# -gt 0 ]; do
  case $1 in
    --quillbar) quillbar=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --inside-namespace) inside=yes; shift ;;
    *) echo "usage: $0 [--quillbar PATH] [--out DIR]" >&2; exit 2 ;;
  esac
done

quillbar=$(realpath "$quillbar")
[ -x "$quillbar" ] || { echo "$0: $quillbar is not built" >&2; exit 1; }
for program in Xvfb xfwm4 xfce4-panel xdotool import convert xsetroot; do
  command -v "$program" >/dev/null || { echo "$0: $program is missing (see the README)" >&2; exit 1; }
done
watcher=/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service
[ -x "$watcher" ] || { echo "$0: ayatana-indicator-application is missing" >&2; exit 1; }

if [ "$inside" = no ]; then
  [ "$(id -u)" -eq 0 ] || exec sudo "$0" --quillbar "$quillbar" --out "$out"
  mkdir -p "$out"
  exec "$here/scripts/in-fixture-namespace.sh" --viewer none --api-host "$api_host" -- \
    "$0" --inside-namespace --quillbar "$quillbar" --out "$(realpath "$out")"
fi

work=$QUILLBAR_FIXTURE_WORK
# shellcheck source=scripts/lib/background.sh
. "$here/scripts/lib/background.sh"
trap end_started_processes EXIT
desktop='#3c5a78'

# Everything the bus starts (xfconfd above all) runs with the temporary
# home that scripts/in-fixture-namespace.sh set: the panel's settings live
# there, never in the real one.
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
# One panel along the top edge holding only the indicator plugin, which
# shows every indicator, the application indicators among them.
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="indicator"/>
  </property>
</channel>
PANEL
# Fixed texts whatever the caller's locale and zone. quillbar alone gets
# en_US: it reads the variable itself and needs no generated glibc locale.
export LANG=C.UTF-8 TZ=UTC
unset LC_ALL LC_MONETARY LC_TIME SESSION_MANAGER

start_x_server "$work" 480x320x24

# Without a window manager the panel's menus open over the panel.
xfwm4 --compositor=off >"$work/wm.log" 2>&1 &
pids+=("$!")
"$watcher" >"$work/watcher.log" 2>&1 &
pids+=("$!")
wait_for 10 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetNameOwner org.kde.StatusNotifierWatcher
xfce4-panel >"$work/panel.log" 2>&1 &
pids+=("$!")
LANG=en_US.UTF-8 "$quillbar" >"$work/quillbar.log" 2>&1 &
pids+=("$!")

# Waits until the item on the bus carries the price in its label and the
# panel's window is up; the panel draws the label a moment later.
item_label() {
  local name
  name=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -o "'org\.kde\.StatusNotifierItem-[^']*'" | tr -d "'" | head -n 1)
  [ -n "$name" ] && gdbus call --session --dest "$name" --object-path /StatusNotifierItem \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem XAyatanaLabel
}
price_shown() {
  item_label | grep -q "'Quillar: " &&
    xdotool search --onlyvisible --class xfce4-panel getwindowgeometry --shell %@ | grep -q '^WIDTH=480'
}
wait_for 30 price_shown || { echo "$0: the price did not reach the panel; the logs follow" >&2; cat "$work"/*.log >&2; exit 1; }
sleep 1
# After the window manager, which blanks the desktop when it starts.
xsetroot -solid "$desktop"
sleep 0.5

shoot() { import -window root "$1"; }
shoot "$work/label-full.png"
# The panel strip and a little of the desktop below it.
# -strip leaves out the time stamps, so an unchanged picture stays unchanged.
convert "$work/label-full.png" -crop 480x56+0+0 +repage -strip "$out/panel-label.png"

# The item's button starts at the panel's left end; click it, then move the
# pointer off the menu so that no row is highlighted.
xdotool mousemove 40 12 click 1
sleep 1
xdotool mousemove 470 310
sleep 1
shoot "$work/menu-full.png"
# Down to just below the menu: trim the empty desktop, then a margin.
# A border of the desktop's colour makes every corner that colour, so -trim
# cuts only the empty desktop below the menu.
convert "$work/menu-full.png" -bordercolor "$desktop" -border 1 -trim +repage \
  -background "$desktop" -gravity south -splice 0x12 -strip "$out/panel-menu.png"
# A click that opened nothing leaves only the panel strip.
height=$(identify -format %h "$out/panel-menu.png")
[ "$height" -gt 100 ] || { echo "$0: the menu did not open (picture $height pixels high)" >&2; exit 1; }
echo "wrote $out/panel-label.png and $out/panel-menu.png"
