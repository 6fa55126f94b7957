# lxqt-panel showing quillbar --once through its custom command plugin: the
# README's panel.conf section pasted as it stands, with the panel running
# quillbar by name, from a copy on its PATH. The rest as in lxqt.sh.
# shellcheck source=lxqt.sh
. "$here/scripts/hosts/lxqt.sh"
host_title() { echo "LXQt $(version_of 2 lxqt-panel --version), custom command"; }
# Nothing goes on the bus in this mode.
watcher_name=
# The panel shows the line that says why there is no price, whole.
no_price_label_text='quillbar: no price: the fetch failed'

host_up() {
  local section
  section=$(readme_snippet 'type=customcommand') || fail "README.md holds no custom command section"
  mkdir -p "$XDG_CONFIG_HOME/lxqt" "$work/quillbar/bin"
  cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<PANEL
[General]
__userfile__=true

[panel1]
plugins=quillbar
position=Top
panelSize=28
iconSize=22
alignment=-1

$section
PANEL
  # Without a theme the panel draws the plugin's text black on black.
  cat >"$XDG_CONFIG_HOME/lxqt/lxqt.conf" <<'LXQT'
[General]
theme=light
LXQT
  cp "$quillbar" "$work/quillbar/bin/quillbar"
  quillbar_exe=$work/quillbar/bin/quillbar
  x_up "$screen"
  openbox_up
  # The locale the pictures show, for quillbar, which the panel starts.
  PATH="$work/quillbar/bin:$PATH" LANG=en_US.UTF-8 x_panel_up lxqt-panel
}
host_start_quillbar() { :; }
