# KDE Plasma 6 as a Wayland session, its default on Debian 13: kwin_wayland
# nested in Xvfb (its X11 windowed backend draws the whole Wayland screen
# into one X window, so the pictures and the pointer go through the X server
# as on the other hosts), plasmashell a Wayland client of it. One shell
# shows both of Plasma's ways to hold the item: the tray, which draws the
# coin, and quillbar's widget, added to the panel as plasma-widget.sh does.
# shellcheck source=plasma-widget.sh
. "$here/scripts/hosts/plasma-widget.sh"
host_title() { echo "$(plasma_title) on Wayland, quillbar's widget"; }
host_programs=(Xvfb kwin_wayland plasmashell dbus-update-activation-environment ss xdotool import)
host_items=(label coin)

# What plasma-widget.sh's host_up calls to bring up the shell.
plasma_up() {
  # Before the X server: with a display, plasmashell --version has the bus
  # start the activity manager, which would then stay on that display.
  local plasma
  plasma=$(version_of 1 env QT_QPA_PLATFORM=minimal plasmashell --version)
  [ "$plasma" = 6 ] || fail "this host needs Plasma 6; plasmashell --version printed '$plasma'"
  mark_session
  x_up "$screen"
  local x_display=$DISPLAY
  # Only the compositor draws on the X server: the shell and what the bus
  # starts for it (kded6, the activity manager, which the shell cannot load
  # without) find no X display, so they are Wayland clients or nothing.
  unset DISPLAY
  export WAYLAND_DISPLAY=wayland-quillbar QT_QPA_PLATFORM=wayland
  export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=$plasma
  dbus-update-activation-environment DISPLAY= WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE \
    XDG_CURRENT_DESKTOP KDE_FULL_SESSION KDE_SESSION_VERSION HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME \
    XDG_DATA_HOME XDG_CACHE_HOME LANG TZ
  start wm kwin_wayland --x11-display "$x_display" --socket "$WAYLAND_DISPLAY" \
    --width "${screen%x*}" --height "${screen#*x}" --no-lockscreen
  wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "kwin_wayland made no Wayland socket"
  wait_for 20 bus_has_name org.kde.KWin || fail "kwin_wayland did not start"
  start shell plasmashell
  local shell_pid=${pids[-1]}
  wait_for 60 bus_has_name org.kde.plasmashell || fail "plasmashell did not start"
  wait_for 30 bus_has_name "$watcher_name" || fail "kded6's watcher did not start"
  connected_to_compositor "$shell_pid" || fail "plasmashell is not connected to kwin_wayland's socket"
  echo "plasmashell runs as a Wayland client of kwin_wayland ($WAYLAND_DISPLAY), with no X display"
  # xdotool and import reach the X server by DISPLAY.
  export DISPLAY=$x_display
}

# connected_to_compositor PID: true when one of PID's sockets is the other
# end of a connection that kwin_wayland accepted on its Wayland socket.
connected_to_compositor() {
  local socket=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY clients own
  # ss -x: the accepting end shows the socket's path, then the peer's inode.
  clients=$(ss -xH | awk -v path="$socket" '$5 == path { print $8 }')
  own=$(find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | sed 's/^socket:\[\([0-9]*\)\]$/\1/')
  [ -n "$clients" ] && [ -n "$own" ] && grep -qxFf <(echo "$clients") <<<"$own"
}
