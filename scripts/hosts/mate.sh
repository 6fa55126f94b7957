# mate-panel under Xvfb with one panel along the top edge holding one
# applet: the indicator applet here, which shows the application
# indicators that the Ayatana service collects; mate-tray.sh puts the
# notification area there instead.
host_title='MATE, indicator applet'
host_programs=(Xvfb openbox mate-panel xdotool import xsetroot gsettings)
screen=480x320
panel_box=480x28+0+0
watcher_name=org.kde.StatusNotifierWatcher
mate_applet=IndicatorAppletFactory::IndicatorApplet
ayatana_watcher=/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service

# The panel's layout, in the temporary home's dconf (started by the bus).
mate_layout() {
  local panel=org.mate.panel.toplevel:/org/mate/panel/toplevels/top/
  local applet=org.mate.panel.object:/org/mate/panel/objects/item/
  gsettings set org.mate.panel toplevel-id-list "['top']"
  gsettings set org.mate.panel object-id-list "['item']"
  gsettings set "$panel" orientation top
  gsettings set "$panel" size 28
  gsettings set "$panel" expand true
  gsettings set "$applet" object-type applet
  gsettings set "$applet" applet-iid "$mate_applet"
  gsettings set "$applet" toplevel-id top
  gsettings set "$applet" position 0
}

host_up() {
  mate_layout
  x_up "$screen"
  openbox_up
  if [ "$mate_applet" = IndicatorAppletFactory::IndicatorApplet ]; then
    [ -x "$ayatana_watcher" ] || fail "ayatana-indicator-application is missing"
    start watcher "$ayatana_watcher"
    wait_for 10 bus_has_name "$watcher_name" || fail "the Ayatana watcher did not start"
  fi
  start panel mate-panel
  wait_for 20 xdotool search --onlyvisible --class mate-panel || fail "the panel did not start"
  sleep 1
  xsetroot -solid "$desktop"
}

host_shoot() { x_shoot "$1"; }
host_move() { x_move "$@"; }
host_click() { x_click "$@"; }
host_dismiss() { x_dismiss; }
