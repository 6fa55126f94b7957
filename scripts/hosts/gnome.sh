# GNOME Shell (43 on Debian 12, 48 on Debian 13) with the AppIndicator
# extension, headless on a virtual monitor. The shell insists on a system bus and, when /run/systemd exists,
# on logind: it gets a private system bus of its own and a /run/systemd
# that is empty (the mount namespace keeps the real one out of reach).
# The extension's metadata holds no version: Debian's package does (59-4).
host_title() {
  local extension
  extension=$(dpkg-query -W -f '${Version}' gnome-shell-extension-appindicator 2>/dev/null)
  echo "GNOME Shell $(version_of 1 gnome-shell --version) + AppIndicator extension ${extension%%-*}"
}
host_programs=(gnome-shell dbus-daemon gsettings)
screen=1280x800
panel_box=1280x32+0+0
# The extension serves the watcher itself.
watcher_name=org.kde.StatusNotifierWatcher
gnome_control=(/usr/bin/python3 "$here/scripts/hosts/gnome-shell-control.py")

host_up() {
  [ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ] ||
    fail "gnome-shell-extension-appindicator is missing (see the README)"
  mount -t tmpfs tmpfs /run/systemd
  cat >"$work/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus-socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  local system_bus_pid
  { read -r DBUS_SYSTEM_BUS_ADDRESS; read -r system_bus_pid; } < <(
    dbus-daemon --config-file="$work/system-bus.conf" --fork --print-address=1 --print-pid=1)
  export DBUS_SYSTEM_BUS_ADDRESS
  pids+=("$system_bus_pid")
  # In the temporary home (dconf is started on the private bus): the
  # extension on, and neither the welcome tour nor the lock screen's notice
  # in the pictures.
  gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
  gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
  gsettings set org.gnome.desktop.screensaver lock-enabled false
  gsettings set org.gnome.desktop.lockdown disable-lock-screen true
  gsettings set org.gnome.desktop.notifications show-banners false
  # The pointer reaches its target through the top left corner.
  gsettings set org.gnome.desktop.interface enable-hot-corners false
  gsettings set org.gnome.desktop.background picture-options none
  gsettings set org.gnome.desktop.background primary-color "$desktop"
  start shell gnome-shell --headless --virtual-monitor "$screen" --wayland --no-x11
  wait_for 30 bus_has_name "$watcher_name" || fail "the shell's watcher did not appear"
  wait_for 30 bus_has_name org.gnome.Shell.Screenshot || fail "the shell did not start"
  wait_for 10 bus_has_name org.gnome.Mutter.RemoteDesktop || fail "mutter's remote desktop is missing"
  # The waiting text is checked on a shell that has finished starting, as a
  # user's is: the AppIndicator extension 59 sets items up in another order
  # then, and GNOME Shell 48 lost the text that way.
  if wants waiting; then
    wait_for 60 grep -q 'GNOME Shell started at' "$work/shell.log" || fail "the shell never finished starting"
  fi
  # The shell opens on the overview; pictures of menus want the desktop.
  if [ "$pointer_used" = yes ]; then
    "${gnome_control[@]}" key Escape
    remote_desktop_ended
  fi
}

# The shell shows a "screen is shared" indicator in the top bar while a
# remote desktop session runs, and for a few seconds after it ends: the
# pictures wait for it to go.
remote_desktop_ended() { sleep 4; }

host_shoot() { "${gnome_control[@]}" shoot "$1"; }
host_move() { "${gnome_control[@]}" move "$1" "$2"; }
host_click() {
  "${gnome_control[@]}" click "$1" "$2" "$3"
  remote_desktop_ended
}
host_dismiss() { "${gnome_control[@]}" key Escape; }
