# xfce4-panel with the indicator plugin, which shows the application
# indicators that the Ayatana service collects, under Xvfb.
host_title() { echo "XFCE $(version_of 2 xfce4-panel --version), indicator plugin"; }
host_programs=(Xvfb xfwm4 xfce4-panel xdotool import xsetroot)
screen=480x320
panel_box=480x28+0+0
watcher_name=org.kde.StatusNotifierWatcher

# xfce_panel PLUGIN: one panel along the top edge holding only PLUGIN. Its
# settings live in the temporary home that scripts/in-fixture-namespace.sh
# set, where xfconfd (started by the bus) reads them.
xfce_panel() {
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<PANEL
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
    <property name="plugin-1" type="string" value="$1"/>
  </property>
</channel>
PANEL
}

# The panel's one plugin; xfce-tray.sh puts the notification area there.
xfce_plugin=indicator

host_up() {
  xfce_panel "$xfce_plugin"
  x_up "$screen"
  # Without a window manager the panel's menus open over the panel.
  start wm xfwm4 --compositor=off
  [ "$xfce_plugin" != indicator ] || ayatana_watcher_up
  x_panel_up xfce4-panel
}
