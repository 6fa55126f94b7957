# xfce4-panel showing quillbar --once --bar=genmon in the Generic Monitor
# plugin: the README's settings file pasted as it stands, with the plugin
# running quillbar by name, from a copy on the panel's PATH. The rest as in
# xfce.sh.
# shellcheck source=xfce.sh
. "$here/scripts/hosts/xfce.sh"
host_title() { echo "XFCE $(version_of 2 xfce4-panel --version), Generic Monitor"; }
xfce_plugin=genmon
# Nothing goes on the bus in this mode.
watcher_name=

host_up() {
  local settings
  settings=$(readme_snippet 'Command=quillbar') || fail "README.md holds no genmon settings"
  xfce_panel "$xfce_plugin"
  mkdir -p "$XDG_CONFIG_HOME/xfce4/panel" "$work/quillbar/bin"
  # The plugin's settings file, named after its number in the panel.
  printf '%s\n' "$settings" >"$XDG_CONFIG_HOME/xfce4/panel/genmon-1.rc"
  cp "$quillbar" "$work/quillbar/bin/quillbar"
  quillbar_exe=$work/quillbar/bin/quillbar
  x_up "$screen"
  start wm xfwm4 --compositor=off
  # The locale the pictures show, for quillbar, which the plugin starts.
  PATH="$work/quillbar/bin:$PATH" LANG=en_US.UTF-8 x_panel_up xfce4-panel
}
host_start_quillbar() { :; }
