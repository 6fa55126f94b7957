# KDE Plasma as in plasma.sh, with quillbar's Plasma widget added to the
# panel by the shell's own scripting, as a user adds it: the widget draws the
# item's label as text, and a left click on it opens the item's menu.
# shellcheck source=plasma.sh
. "$here/scripts/hosts/plasma.sh"
host_title="$host_title, quillbar's widget"
widget_id=org.example.quillbar

eval "plasma_up() $(declare -f host_up | tail -n +2)"
host_up() {
  # Where a user's own widgets go; the shell lists them at start.
  mkdir -p "$XDG_DATA_HOME/plasma/plasmoids"
  cp -r "$here/data/plasma/$widget_id" "$XDG_DATA_HOME/plasma/plasmoids/"
  plasma_up
  wait_for 30 plasma_script 'if (panels().length == 0) throw "no panel yet"' || fail "the shell made no panel"
  plasma_script "panels()[0].addWidget('$widget_id')" >/dev/null || fail "the shell did not add the widget"
}

# plasma_script SCRIPT: runs SCRIPT in the shell's scripting console.
plasma_script() {
  bus_call org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript "$1"
}
