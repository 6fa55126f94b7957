# mate-panel under Xvfb with one panel along the top edge holding one
# applet: the indicator applet here, which shows the application
# indicators that the Ayatana service collects; mate-tray.sh puts the
# notification area there instead.
# mate-panel has no --version; its package says.
host_title() { echo "MATE $(version_of 2 dpkg-query -W -f '${Version}' mate-panel), indicator applet"; }
host_programs=(Xvfb openbox mate-panel xdotool import xsetroot gsettings)
screen=480x320
panel_box=480x28+0+0
watcher_name=org.kde.StatusNotifierWatcher
mate_applet=IndicatorAppletFactory::IndicatorApplet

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
  [ "$mate_applet" != IndicatorAppletFactory::IndicatorApplet ] || ayatana_watcher_up
  x_panel_up mate-panel
}
