# KDE Plasma under Xvfb (5.27 on Debian 12, 6 on Debian 13): kwin_x11 and
# plasmashell with its default layout, a panel along the bottom edge whose
# system tray shows the items.
host_title() { echo "KDE Plasma $(version_of 2 plasmashell --version)"; }
host_programs=(Xvfb kwin_x11 plasmashell dbus-update-activation-environment xdotool import)
screen=1024x640
panel_box=1024x44+0+596
watcher_name=org.kde.StatusNotifierWatcher

host_up() {
  x_up "$screen"
  # Plasma's programs find the rest of their session by its version.
  local plasma
  plasma=$(version_of 1 plasmashell --version)
  [ -n "$plasma" ] || fail "plasmashell --version printed no version"
  export XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=$plasma
  # kded, klauncher and the rest are started by the bus, which must hand
  # them the display and the temporary home.
  dbus-update-activation-environment DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP KDE_FULL_SESSION \
    KDE_SESSION_VERSION HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME LANG TZ
  start wm kwin_x11
  wait_for 20 bus_has_name org.kde.KWin || fail "kwin did not start"
  start shell plasmashell
  wait_for 60 bus_has_name org.kde.plasmashell || fail "plasmashell did not start"
  if [ "$plasma" -ge 6 ]; then
    # Plasma 6's tray has the bus start kded6, which loads the watcher itself.
    wait_for 30 bus_has_name "$watcher_name" || fail "kded6's watcher did not start"
    return
  fi
  wait_for 30 bus_has_name org.kde.kded5 || fail "kded did not start"
  # In a full session ksmserver has kded load the watcher; plasmashell alone
  # only waits for it.
  bus_call org.kde.kded5 /kded org.kde.kded5.loadModule statusnotifierwatcher >/dev/null
  wait_for 20 bus_has_name "$watcher_name" || fail "kded's watcher did not start"
}
