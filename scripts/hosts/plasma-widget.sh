# KDE Plasma as in plasma.sh, with quillbar's Plasma widget added to the
# panel by the shell's own scripting, as a user adds it: the widget draws the
# item's label as text, and a left click on it opens the item's menu.
# shellcheck source=plasma.sh
. "$here/scripts/hosts/plasma.sh"
eval "plasma_title() $(declare -f host_title | tail -n +2)"
host_title() { echo "$(plasma_title), quillbar's widget"; }
widget_id=org.example.quillbar

eval "plasma_up() $(declare -f host_up | tail -n +2)"
host_up() {
  # The widget of this Plasma's major version, put together as the package
  # installs it, where a user's own widgets go; the shell lists them at start.
  local major widget
  # Before the X server: Qt ends a program that finds no display.
  major=$(QT_QPA_PLATFORM=minimal plasmashell --version 2>/dev/null | sed -n 's/^plasmashell \([0-9]*\)\..*/\1/p')
  [ -d "$here/data/plasma/plasma$major" ] || fail "no widget for plasmashell '$major'"
  widget=$XDG_DATA_HOME/plasma/plasmoids/$widget_id
  mkdir -p "${widget%/*}"
  cp -r "$here/data/plasma/plasma$major/$widget_id" "$widget"
  cp "$here/data/plasma/itemText.js" "$here/data/plasma/labelParts.js" "$widget/contents/ui/"
  if [ "$major" -ge 6 ]; then
    # Plasma 6's widget imports its QML module from the build quillbar is in.
    export QML_IMPORT_PATH=${quillbar%/src/platform/linux/quillbar}/qml
    [ -f "$QML_IMPORT_PATH/org/example/quillbar/bus/qmldir" ] || fail "the widget's QML module is not built in $QML_IMPORT_PATH"
  fi
  # The widget says what it shows in the shell's log, with the time of it.
  export QT_LOGGING_RULES=org.example.quillbar.widget.debug=true
  export QT_MESSAGE_PATTERN='%{time yyyy-MM-ddTHH:mm:ss.zzz} %{category}: %{message}'
  kded=org.kde.kded$major
  plasma_up
  wait_for 30 plasma_script 'if (panels().length == 0) throw "no panel yet"' || fail "the shell made no panel"
  plasma_script "panels()[0].addWidget('$widget_id')" >/dev/null || fail "the shell did not add the widget"
}

# plasma_script SCRIPT: runs SCRIPT in the shell's scripting console.
plasma_script() {
  bus_call org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript "$1"
}

# The watcher is a module of kded's, which Plasma 6's kded keeps on the bus
# when the module is unloaded: the watcher restarts as it does when kded
# crashes and the bus starts it again, with an empty list.
host_stop_watcher() {
  local pid
  pid=$(bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
    "$watcher_name" | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
  [ -n "$pid" ] || fail "the watcher has no process"
  kill "$pid"
  wait_for 10 eval '! bus_has_name "$watcher_name"' || fail "the watcher stayed on the bus"
}
host_start_watcher() {
  bus_call "$kded" /kded "$kded.loadModule" statusnotifierwatcher >/dev/null || fail "kded did not start again"
  wait_for 20 bus_has_name "$watcher_name" || fail "kded's watcher did not start again"
}
