# What every panel host shares, sourced by scripts/take-screenshots.sh inside
# the namespace of scripts/in-fixture-namespace.sh: starting and ending the
# processes, waiting, reading the host's watcher and reading its pictures.
# Everything here reads the host, never quillbar: what a host draws is read
# back from its own screen with tesseract, what it tracks from its watcher.

work=$QUILLBAR_FIXTURE_WORK
# wait_for, pids and end_started_processes, start_x_server.
# shellcheck source=../lib/background.sh
. "$here/scripts/lib/background.sh"
# readme_snippet, for the hosts that paste the README's snippets.
# shellcheck source=../lib/readme-snippet.sh
. "$here/scripts/lib/readme-snippet.sh"
trap 'end_started_processes; end_session_processes' EXIT

# A desktop session's services are started by the bus, and theirs by them,
# none of them in $pids; many outlive the bus. mark_session, called before
# the session's first program, tags them: this variable, handed on to the
# bus's activation environment too, is in the environment of everything the
# session starts and of nothing else (the bus and the fixture came before).
mark_session() {
  export QUILLBAR_HOST_SESSION=$work
  dbus-update-activation-environment QUILLBAR_HOST_SESSION
}
# session_processes: the processes that carry the mark, one a line.
session_processes() {
  local process
  for process in /proc/[0-9]*; do
    grep -qzxF "QUILLBAR_HOST_SESSION=$work" "$process/environ" 2>/dev/null && echo "${process#/proc/}"
  done
  return 0
}
session_ended() { [ -z "$(session_processes)" ]; }
# end_session_processes: ends what carries the mark and is still running,
# with SIGKILL for what SIGTERM did not end within 5 seconds.
end_session_processes() {
  [ -n "${QUILLBAR_HOST_SESSION:-}" ] || return 0
  local left
  left=$(session_processes)
  [ -n "$left" ] || return 0
  # shellcheck disable=SC2086 # one process id a word
  kill $left 2>/dev/null || true
  wait_for 5 session_ended && return 0
  # shellcheck disable=SC2046
  kill -KILL $(session_processes) 2>/dev/null || true
}

# QUILLBAR_HOST_BUS_LOG=yes records the session bus's traffic (dbus-monitor)
# in bus.log, kept with the other logs when the host fails.
monitor_bus() {
  [ "${QUILLBAR_HOST_BUS_LOG:-no}" = yes ] || return 0
  start bus dbus-monitor --session
  sleep 0.3
}

# The pictures' background, where a host lets us set one.
desktop='#3c5a78'
# The face of quillbar's coin (src/platform/linux/panel/coin_pixmap.cc):
# where a host draws pixels of this colour, it draws the coin.
coin_face='#F6C744'
# The texts that show the label or the open menu, whatever else the host draws.
label_text='Quillar: \$3\.42'
waiting_text='Fetching price'
menu_text='Market Cap'

# start NAME COMMAND...: runs COMMAND in the background, its output in
# $work/NAME.log, and ends it with the rest.
start() {
  local name=$1
  shift
  "$@" >"$work/$name.log" 2>&1 &
  pids+=("$!")
}

# fail WHAT: says what went wrong, with the host's logs and its last picture.
fail() {
  echo "$0: $host: $*" >&2
  if [ -f "$work/screen.png" ]; then
    cp "$work/screen.png" "$out/$host-failed.png"
    echo "$0: the screen as last seen: $out/$host-failed.png" >&2
  fi
  mkdir -p "$out/$host-logs"
  cp "$work"/*.log "$out/$host-logs/"
  local log
  for log in "$work"/*.log; do
    echo "--- ${log##*/}" >&2
    tail -n 40 "$log" >&2
  done
  exit 1
}

# version_of PARTS COMMAND...: the first dotted version number COMMAND
# prints, cut to its first PARTS parts: "version_of 2 waybar --version"
# prints 0.12 (for "Waybar v0.12.0"), and the 4 of "xfce4-panel" is no
# version.
version_of() {
  local parts=$1
  shift
  "$@" 2>/dev/null | grep -o '[0-9]\+\(\.[0-9]\+\)\+' | head -n 1 | cut -d . -f "1-$parts"
}

bus_call() { gdbus call --session --dest "$1" --object-path "$2" --method "$3" "${@:4}"; }
bus_has_name() {
  bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner "$1"
}

# The entries of the host's watcher, one a line: "busname" or "busname/path"
# or "busname@/path", as each watcher spells them.
watcher_entries() {
  bus_call "$watcher_name" /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -o "'[^']*'" | tr -d "'"
}

# True when the host's watcher lists an item whose bus connection belongs to
# a process running the quillbar binary ($quillbar_exe).
watcher_lists_quillbar() {
  local entry name pid
  while read -r entry; do
    name=${entry%%[/@]*}
    pid=$(bus_call org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
    [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe")" = "$quillbar_exe" ] && return 0
  done < <(watcher_entries)
  return 1
}

# ocr IMAGE: the text in IMAGE, read both as it is and inverted, since
# panels come dark and light.
ocr() {
  convert "$1" -resize 300% -colorspace gray "$work/ocr.png"
  tesseract "$work/ocr.png" - 2>/dev/null
  convert "$work/ocr.png" -negate "$work/ocr.png"
  tesseract "$work/ocr.png" - 2>/dev/null
}
# shows IMAGE PATTERN (grep reads to the end: pipefail would count
# tesseract's broken pipe)
shows() { ocr "$1" | grep -- "$2" >/dev/null; }
# word_at IMAGE WORD: "X Y", the middle of WORD where tesseract reads it.
word_at() {
  local negate
  for negate in +negate -negate; do
    convert "$1" -resize 300% -colorspace gray "$negate" "$work/ocr.png"
    tesseract "$work/ocr.png" - tsv 2>/dev/null |
      awk -F'\t' -v word="$2" '$12 ~ word {printf "%d %d\n", ($7 + $9 / 2) / 3, ($8 + $10 / 2) / 3; found = 1; exit}
        END {exit !found}' && return 0
  done
  return 1
}

# coin_pixels IMAGE: how many of its pixels have the coin's face colour.
coin_pixels() {
  convert "$1" -alpha off -fuzz 12% -fill black +opaque "$coin_face" -fill white -opaque "$coin_face" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
# coin_centre IMAGE: "X Y", the middle of the coin's face pixels in IMAGE.
coin_centre() {
  convert "$1" -alpha off -fuzz 12% -fill black +opaque "$coin_face" -fill white -opaque "$coin_face" \
    -trim -format '%[fx:page.x+w/2] %[fx:page.y+h/2]' info: | awk '{printf "%d %d\n", $1, $2}'
}

# changed_box BEFORE AFTER: the box "WxH+X+Y" around what differs, empty
# when nothing does.
changed_box() {
  local box
  box=$(convert "$1" "$2" -alpha off -compose difference -composite -threshold 8% \
    -format '%@' info: 2>/dev/null)
  case $box in 0x0* | '') ;; *) echo "$box" ;; esac
}

# crop_around IMAGE BOX OUT: the part of IMAGE inside BOX and the panel
# strip ($panel_box), with a margin, cut to the screen.
crop_around() {
  local w h x y panel_w panel_h panel_x panel_y screen_w screen_h
  IFS='x+' read -r w h x y <<<"$2"
  IFS='x+' read -r panel_w panel_h panel_x panel_y <<<"$panel_box"
  read -r screen_w screen_h <<<"$(identify -format '%w %h' "$1")"
  local x0=$((x - 12)) x1=$((x + w + 12)) y0=$((y - 12)) y1=$((y + h + 12))
  ((y0 > panel_y)) && y0=$panel_y
  ((y1 < panel_y + panel_h)) && y1=$((panel_y + panel_h))
  ((x0 < 0)) && x0=0
  ((y0 < 0)) && y0=0
  ((x1 > screen_w)) && x1=$screen_w
  ((y1 > screen_h)) && y1=$screen_h
  convert "$1" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -strip "$3"
}

# X hosts: Xvfb on a free display, pictures with import, the pointer with
# xdotool. GNOME Shell and waybar, on Wayland, define their own host_shoot,
# host_move, host_click and host_dismiss.
x_up() {
  start_x_server "$work" "$1x24" || fail "Xvfb did not start"
  # Programs the bus starts (panel applets, settings daemons) draw there too.
  dbus-update-activation-environment DISPLAY
}
# openbox_up: openbox, ready to manage the panel's window: a panel mapped
# while the window manager is still starting can stay unseen.
openbox_up() {
  start wm openbox --startup "touch $work/wm-ready"
  wait_for 10 test -e "$work/wm-ready" || fail "openbox did not start"
}
# ayatana_watcher_up: the Ayatana watcher, which collects the items for the
# indicator plugins of XFCE and MATE.
ayatana_watcher_up() {
  local watcher=/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service
  [ -x "$watcher" ] || fail "ayatana-indicator-application is missing"
  start watcher "$watcher"
  wait_for 10 bus_has_name "$watcher_name" || fail "the Ayatana watcher did not start"
}
# x_panel_up PROGRAM: the panel, until its window shows; then the desktop's
# colour, after the window manager, which blanks the desktop when it starts.
x_panel_up() {
  start panel "$1"
  wait_for 20 xdotool search --onlyvisible --class "$1" || fail "the panel did not show"
  sleep 1
  xsetroot -solid "$desktop"
}
host_shoot() { import -window root "$1"; }
host_move() { xdotool mousemove "$1" "$2"; }
host_click() { xdotool mousemove "$2" "$3" click "$1"; }
host_dismiss() {
  xdotool key Escape
  sleep 0.3
}
