# waybar with its tray module in a headless sway. sway will not run as root,
# so the whole desktop runs as a user of its own, made for this namespace
# only (its lines in bind-mounted copies of /etc/passwd and /etc/group),
# with its own session bus; quillbar runs as that user, on that bus.
host_title() { echo "waybar $(version_of 2 waybar --version) (sway $(version_of 2 sway --version))"; }
host_programs=(sway waybar grim dbus-daemon setpriv)
screen=640x360
panel_box=640x30+0+0
watcher_name=org.kde.StatusNotifierWatcher
desktop_user=quillbar-host
desktop_uid=61234
# The programs the desktop's user finds by name: quillbar's copy first.
user_path=/usr/bin:/bin

# user_command: sets user_prefix to the words that run what follows them as
# the desktop's user, in its session. setpriv and env exec what they run.
user_command() {
  user_prefix=(setpriv --reuid="$desktop_uid" --regid="$desktop_uid" --clear-groups --
    env -i PATH="$work/quillbar/bin:$user_path" HOME="$user_home" XDG_RUNTIME_DIR="$user_runtime"
    XDG_CONFIG_HOME="$user_home/.config" LANG="${user_locale:-C.UTF-8}" TZ=UTC
    DBUS_SESSION_BUS_ADDRESS="${user_bus:-}" WAYLAND_DISPLAY=wayland-1)
}
# as_user COMMAND...: runs COMMAND as the desktop's user, in its session.
as_user() {
  user_command
  "${user_prefix[@]}" "$@"
}
# start_as_user NAME COMMAND...: start, as the desktop's user. The PID that
# start records is then COMMAND's own; through a shell function it would
# be that of a subshell, and COMMAND would outlive the end of the run.
start_as_user() {
  local name=$1
  shift
  user_command
  start "$name" "${user_prefix[@]}" "$@"
}
# The checks on the bus speak to the user's bus, as the user.
bus_call() { as_user gdbus call --session --dest "$1" --object-path "$2" --method "$3" "${@:4}"; }

make_user() {
  cp /etc/passwd "$work/passwd"
  cp /etc/group "$work/group"
  echo "$desktop_user:x:$desktop_uid:$desktop_uid::$user_home:/bin/sh" >>"$work/passwd"
  echo "$desktop_user:x:$desktop_uid:" >>"$work/group"
  mount --bind "$work/passwd" /etc/passwd
  mount --bind "$work/group" /etc/group
  # The user reaches its home, the CA store of the namespace and the
  # quillbar binary through $work, and nothing else of it.
  chmod 711 "$work"
  chmod -R a+rX "$work/certificates/ca-store"
  mkdir -p "$user_home/.config/sway" "$user_home/.config/waybar"
  mkdir -m 700 "$user_runtime"
}

# The bar: its tray alone; waybar-module.sh puts quillbar's module there.
waybar_config() {
  cat <<'WAYBAR'
{
  "layer": "top",
  "position": "top",
  "height": 30,
  "modules-right": ["tray"],
  "tray": {"icon-size": 22, "spacing": 6}
}
WAYBAR
}

# A copy of quillbar the desktop's user can run, with the icons beside it
# as in an install.
copy_quillbar() {
  mkdir -p "$work/quillbar/bin" "$work/quillbar/share"
  cp "$quillbar" "$work/quillbar/bin/quillbar"
  [ ! -d "$here/data/icons" ] || cp -r "$here/data/icons" "$work/quillbar/share/icons"
  chmod -R a+rX "$work/quillbar"
  quillbar_exe=$work/quillbar/bin/quillbar
}

host_up() {
  user_home=$work/desktop-home
  user_runtime=$work/desktop-runtime
  make_user
  cat >"$user_home/.config/sway/config" <<SWAY
output HEADLESS-1 resolution $screen background $desktop solid_color
default_border none
SWAY
  waybar_config >"$user_home/.config/waybar/config"
  copy_quillbar
  chown -R "$desktop_uid:$desktop_uid" "$user_home" "$user_runtime"
  local user_bus_pid
  { read -r user_bus; read -r user_bus_pid; } < <(
    as_user dbus-daemon --session --fork --print-address=1 --print-pid=1)
  pids+=("$user_bus_pid")
  start_as_user sway env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway
  wait_for 20 test -S "$user_runtime/wayland-1" || fail "sway did not start"
  export XDG_RUNTIME_DIR=$user_runtime WAYLAND_DISPLAY=wayland-1
  # The pointer, before waybar starts, so that waybar sees a seat with one.
  mkfifo "$work/pointer"
  start pointer /usr/bin/python3 "$here/scripts/hosts/virtual-pointer.py" "${screen%x*}" "${screen#*x}" "$work/pointer"
  wait_for 10 grep -q ready "$work/pointer.log" || fail "the virtual pointer did not start"
  start_as_user panel waybar
  wait_for 20 grep -q 'Bar configured' "$work/panel.log" || fail "waybar did not start"
  if [ -n "$watcher_name" ]; then
    wait_for 20 bus_has_name "$watcher_name" || fail "waybar's watcher did not start"
  fi
  sleep 1
}

host_start_quillbar() {
  start_as_user quillbar env LANG=en_US.UTF-8 "$quillbar_exe"
  quillbar_pid=${pids[-1]}
}

host_shoot() { grim "$1"; }
host_move() { echo "move $1 $2" >"$work/pointer"; }
host_click() {
  host_move "$2" "$3"
  sleep 0.2
  echo "click $1" >"$work/pointer"
}
# A click on the empty desktop closes what a click opened.
host_dismiss() {
  host_click 1 "$rest_x" "$rest_y"
}
