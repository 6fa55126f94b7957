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
  # The signal the widget redraws on: Plasma 5's engine follows the title.
  widget_label_signal=XAyatanaNewLabel
  [ "$major" -ge 6 ] || widget_label_signal=NewTitle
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

# What the widget says it shows, its last line in the shell's log:
#   shows "TEXT" at X,Y in WxH horizontal|vertical, name whole|shortened, price whole|cut
# The widget's own account is what the checks judge the label by: tesseract
# misreads the panel's small text now and then (the picture is still kept).
widget_shows() { grep -a 'org.example.quillbar.widget: shows ' "$work/shell.log" | tail -n 1; }
# widget_field PATTERN: the first group of PATTERN (sed -E) in that line.
widget_field() { widget_shows | sed -En "s/.* shows \"(.*)\" at (-?[0-9]+),(-?[0-9]+) in ([0-9]+)x([0-9]+) ([a-z]+), name ([a-z]+), price ([a-z]+)$/$1/p"; }
host_label_shown() { widget_shows | grep -q "shows \"$label_text\" at .*, name whole, price whole$"; }
# widget_centre: "X Y", the middle of the widget on the screen.
widget_centre() {
  local at x y w h
  at=$(widget_field '\2 \3 \4 \5')
  [ -n "$at" ] || return 1
  read -r x y w h <<<"$at"
  echo "$((x + w / 2)) $((y + h / 2))"
}
# host_label_at: the same in the panel's own coordinates. Only an X
# session's positions are the screen's: on Wayland the widget knows none,
# and the caller reads the panel.
host_label_at() {
  local at x y panel_left panel_top
  [ "${XDG_SESSION_TYPE:-}" = x11 ] || return 1
  at=$(widget_centre) || return 1
  read -r x y <<<"$at"
  IFS='x+' read -r _ _ panel_left panel_top <<<"$panel_box"
  echo "$((x - panel_left)) $((y - panel_top))"
}

host_checks_before_quillbar=(idle-tooltip)
# Before quillbar starts: the dimmed coin's tooltip says that quillbar is not
# running and how to start it.
host_check_idle_tooltip() {
  local shown=no at x y box attempt
  wait_for 30 eval 'widget_shows | grep -q "shows \"\" at"' || { echo "the widget never showed itself" >&2; return 1; }
  sleep 1
  at=$(widget_centre) || return 1
  read -r x y <<<"$at"
  shoot_panel
  cp "$work/screen.png" "$work/idle.png"
  # Into the widget with a motion inside it: a pointer that only lands there
  # is not always seen as hovering. A few tries, since the shell may still be
  # settling its panel.
  for attempt in 1 2 3; do
    host_move $((x - 6)) "$y"
    sleep 0.3
    host_move "$x" "$y"
    sleep 2
    host_shoot "$work/idle-hover.png"
    # What the hover changed, read alone: the wallpaper around it misleads
    # tesseract.
    box=$(changed_box "$work/idle.png" "$work/idle-hover.png")
    if [ -n "$box" ]; then
      convert "$work/idle-hover.png" -crop "$box" +repage "$work/idle-tooltip.png"
      if shows "$work/idle-tooltip.png" "not running" && shows "$work/idle-tooltip.png" "Start quillbar"; then
        shown=yes
        crop_around "$work/idle-hover.png" "$box" "$out/$host-idle-tooltip.png"
        break
      fi
    fi
    host_move $((${screen%x*} / 2)) 300
    sleep 1
  done
  [ "$shown" = yes ] || cp "$work/idle-hover.png" "$out/$host-idle-tooltip-failed.png"
  host_move $((${screen%x*} / 2)) 300
  sleep 0.5
  echo "without quillbar, the tooltip says it is not running and how to start it: $shown"
  [ "$shown" = yes ]
}

# A fresh quillbar with the fixture's scenario $1, after the one running ends.
restart_quillbar() {
  if [ -n "${quillbar_pid:-}" ] && kill -0 "$quillbar_pid" 2>/dev/null; then
    kill "$quillbar_pid"
    wait "$quillbar_pid" 2>/dev/null || true
  fi
  set_scenario "$1"
  start_quillbar
}
# The time of a log line, "2027-01-03T14:40:07.913 ...", in milliseconds.
line_ms() { date -u -d "$(cut -d ' ' -f 1 <<<"$1")" +%s%3N; }

# A name of quillbar's longest (128 characters and "…"): the name gives way,
# the price stays whole, and the widget takes at most a quarter of the panel.
host_check_long_name() {
  local fits=no line w x
  restart_quillbar huge-name
  long_shown() { widget_shows | grep -q 'shows "[^"]*Quillar Quillar[^"]*…[^"]*: \$3\.42" at .* horizontal, name shortened, price whole$'; }
  if wait_for 30 long_shown; then
    read -r x w <<<"$(widget_field '\2 \4')"
    [ "$w" -le $((${panel_box%%x*} / 4)) ] && [ $((x + w)) -le "${panel_box%%x*}" ] && fits=yes
  fi
  shoot_panel
  convert "$work/panel.png" -strip "$out/$host-long-name.png"
  echo "a name of 129 characters: shortened, the price whole, the widget in a quarter of the panel: $fits ($(widget_shows | sed 's/.* at /at /'))"
  widget_delay
  [ "$fits" = yes ]
}
# With the bus log: the time from quillbar's last label signal to the
# widget's new text (drawn at the next frame), as a figure, never a check.
widget_delay() {
  [ -f "$work/bus.log" ] || return 0
  local signal shown
  signal=$(grep -a "member=$widget_label_signal\$" "$work/bus.log" | tail -n 1 | sed -n 's/.* time=\([0-9.]*\) .*/\1/p')
  shown=$(line_ms "$(widget_shows)")
  [ -n "$signal" ] || return 0
  echo "from the item's $widget_label_signal to the widget's new text: $((shown - $(awk '{printf "%.0f", $1 * 1000}' <<<"$signal"))) ms"
}

# On a vertical panel (the panel moved to the left edge): the name over the
# price, the price whole.
host_check_vertical() {
  local shown=no x y w h
  plasma_script "panels()[0].location = 'left'" >/dev/null || { echo "the shell did not move the panel" >&2; return 1; }
  vertical_shown() { widget_shows | grep -q 'shows ".*: \$3\.42" at .* vertical, name [a-z]*, price whole$'; }
  wait_for 20 vertical_shown && shown=yes
  sleep 1
  host_shoot "$work/screen.png"
  read -r x y w h <<<"$(widget_field '\2 \3 \4 \5')"
  convert "$work/screen.png" -crop "$((x + w + 40))x$((h + 80))+0+$((y > 40 ? y - 40 : 0))" +repage -strip "$out/$host-vertical.png"
  echo "on a vertical panel: the price whole under the name: $shown ($(widget_shows | sed 's/.* at /at /'))"
  [ "$shown" = yes ]
}

# A measurement, not a check (--expect idle-cpu, never in the host check):
# the CPU time of plasmashell and of quillbar over windows of
# $QUILLBAR_IDLE_SECONDS (120) while the price shows, with the widget, without
# it (taken off the panel), and with it again, then with the widget while no
# quillbar runs, in this one run; with the bus log (QUILLBAR_HOST_BUS_LOG=yes)
# also the calls to quillbar's connection and the shell's calls to any other
# program but the bus daemon in each window.
cpu_ms() { awk '{printf "%d", ($14 + $15) * 1000 / '"$(getconf CLK_TCK)"'}' "/proc/$1/stat"; }
name_owner() {
  bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner "$1" | sed -n "s/^('\(.*\)',)$/\1/p"
}
# bus_count PATTERN: the lines of the bus log that match PATTERN so far,
# less those to the bus daemon.
bus_count() { grep -a -- "$1" "$work/bus.log" | grep -vc ' destination=org\.freedesktop\.DBus ' || true; }
host_check_idle_cpu() {
  local seconds=${QUILLBAR_IDLE_SECONDS:-120} shell_pid shell owner window shell0 quillbar0 to0 from0 line
  shell_pid=$(bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
    org.kde.plasmashell | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
  shell=$(name_owner org.kde.plasmashell)
  owner=$(name_owner org.example.quillbar)
  local to_quillbar="^method call .* destination=$owner " from_shell="^method call .* sender=$shell -> "
  for window in with without with no-quillbar; do
    case $window in
      without) plasma_script "panels()[0].widgets('$widget_id').forEach(function (w) { w.remove(); })" >/dev/null ;;
      with) [ -z "${widget_removed:-}" ] || plasma_script "panels()[0].addWidget('$widget_id')" >/dev/null ;;
      no-quillbar)
        kill "$quillbar_pid"
        wait "$quillbar_pid" 2>/dev/null || true
        ;;
    esac
    [ "$window" != without ] || widget_removed=yes
    sleep 5
    shell0=$(cpu_ms "$shell_pid") quillbar0=$( [ "$window" = no-quillbar ] || cpu_ms "$quillbar_pid")
    [ ! -f "$work/bus.log" ] || to0=$(bus_count "$to_quillbar") from0=$(bus_count "$from_shell")
    sleep "$seconds"
    line="idle over $seconds s, $window: plasmashell $(($(cpu_ms "$shell_pid") - shell0)) ms"
    [ "$window" = no-quillbar ] || line+=", quillbar $(($(cpu_ms "$quillbar_pid") - quillbar0)) ms"
    if [ -f "$work/bus.log" ]; then
      line+=", calls to quillbar $(($(bus_count "$to_quillbar") - to0)), the shell's calls $(($(bus_count "$from_shell") - from0))"
    fi
    echo "$line"
  done
}
