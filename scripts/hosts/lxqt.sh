# lxqt-panel under Xvfb with openbox, one panel along the top edge holding
# only the status notifier plugin, which serves its own watcher.
host_title() { echo "LXQt $(version_of 2 lxqt-panel --version)"; }
host_programs=(Xvfb openbox lxqt-panel xdotool import xsetroot)
screen=480x320
panel_box=480x28+0+0
watcher_name=org.kde.StatusNotifierWatcher

host_up() {
  mkdir -p "$XDG_CONFIG_HOME/lxqt"
  cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'PANEL'
[General]
__userfile__=true

[panel1]
plugins=statusnotifier
position=Top
panelSize=28
iconSize=22
alignment=-1

[statusnotifier]
type=statusnotifier
PANEL
  x_up "$screen"
  openbox_up
  x_panel_up lxqt-panel
  wait_for 20 bus_has_name "$watcher_name" || fail "the panel's watcher did not start"
}
