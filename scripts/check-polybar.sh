#!/usr/bin/env bash
# Shows a coin named with polybar's formatting tags in a real polybar under
# Xvfb, against the local fixture (its tag-name scenario, in the namespace
# that scripts/in-fixture-namespace.sh makes), once through --bar=plain and
# once through --bar=polybar, and clicks on the name each time. The name
# holds a colour tag and a click action that runs "touch clicked":
#   plain    the tags must act (red text, the click runs the command), which
#            shows that the check sees them when they do;
#   polybar  they must not (no red, the click runs nothing).
# Fails otherwise. Leaves each mode's picture and polybar's log in
# $QUILLBAR_BUILD_DIR/polybar-check (build/ unless set).
# Usage: check-polybar.sh [QUILLBAR]   (default: the build's quillbar)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}
quillbar=$(realpath "${1:-$build/src/platform/linux/quillbar}")
out=$build/polybar-check
[ -x "$quillbar" ] || { echo "$0: $quillbar is not built" >&2; exit 1; }
for program in Xvfb polybar xdotool import convert; do
  command -v "$program" >/dev/null || { echo "$0: $program is missing: run scripts/install-dependencies.sh --tests" >&2; exit 1; }
done

if [ -z "${QUILLBAR_FIXTURE_WORK:-}" ]; then
  [ "$(id -u)" -eq 0 ] || exec sudo "$0" "$quillbar"
  mkdir -p "$out"
  exec "$here/scripts/in-fixture-namespace.sh" --viewer none --scenario tag-name -- "$0" "$quillbar"
fi

work=$QUILLBAR_FIXTURE_WORK
# shellcheck source=scripts/lib/background.sh
. "$here/scripts/lib/background.sh"
trap end_started_processes EXIT
start_x_server "$work" 800x60x24

# red_pixels PICTURE: how many pixels are drawn in the colour of the name's
# %{F#f00} tag (the bar draws black on white otherwise). Debian 13's
# ImageMagick (7.1.1) prints a stray "list" line before the answer of -fx.
red_pixels() {
  convert "$1" -fx 'r > 0.7 && g < 0.3 && b < 0.3' -format '%[fx:round(mean * w * h)]' info: | tail -n 1
}

# name_width PICTURE: how far from the left the name's module draws, in
# pixels: about 150 for "Quillar: $3.42", over 400 for the tags as text.
name_width() {
  convert "$1" -crop 640x40+0+0 +repage -trim -format '%[fx:page.x + w]' info:
}

# drawn MODE PICTURE: whether the picture shows the price line of MODE.
drawn() {
  case $1 in
    plain) [ "$(red_pixels "$2")" -gt 0 ] ;;
    polybar) [ "$(name_width "$2")" -gt 400 ] ;;
  esac
}

# shows_price MODE: takes the bar's picture, $out/MODE.png; whether it shows
# the price line of MODE.
shows_price() {
  import -window root -crop 800x40+0+0 +repage -strip "$out/$1.png" && drawn "$1" "$out/$1.png"
}

# show MODE: the tag-name coin in polybar through --bar=MODE, a click on
# the start of the name and then one on a probe, a module of the
# configuration's own whose click runs "touch probe". polybar handles
# clicks in order, so once the probe exists the name's click has been
# handled too. Leaves $out/MODE.png, $out/MODE.log, and $run/clicked if the
# click on the name ran its command.
show() {
  local mode=$1
  run=$work/$mode
  mkdir -p "$run"
  cat >"$run/config.ini" <<CONFIG
[bar/main]
width = 100%
height = 40
font-0 = DejaVu Sans:size=16;3
background = #ffffff
foreground = #000000
modules-left = quillbar
modules-right = probe

[module/quillbar]
type = custom/script
exec = $quillbar --bar=$mode
tail = true

[module/probe]
type = custom/text
content = PROBE
click-left = touch probe
CONFIG
  # polybar runs a click's command in its own directory.
  (cd "$run" && exec polybar --config="$run/config.ini" --log=info main >"$out/$mode.log" 2>&1) &
  local polybar=$!
  pids+=("$polybar")
  wait_for 20 shows_price "$mode" || {
    echo "$0: FAILED: polybar never showed the price line of --bar=$mode as expected (plain: the colour tag" \
      "acting; polybar: the tags as text); picture: $out/$mode.png; polybar's log:" >&2
    cat "$out/$mode.log" >&2
    exit 1
  }
  xdotool mousemove 12 20 click 1 mousemove 780 20 click 1
  wait_for 10 test -e "$run/probe" || { echo "$0: polybar did not handle the probe's click" >&2; exit 1; }
  kill "$polybar"
  wait "$polybar" 2>/dev/null || true
}

failed=0
expect() {
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi
}

show plain
echo "plain: the colour tag acts: $(red_pixels "$out/plain.png") pixels in its red"
expect "plain: the click on the name runs its command" test -e "$run/clicked"

show polybar
polybar_red=$(red_pixels "$out/polybar.png")
echo "polybar: the name with its tags as text is $(name_width "$out/polybar.png") pixels wide"
expect "polybar: no colour tag acts ($polybar_red red pixels)" test "$polybar_red" -eq 0
expect "polybar: the click on the name runs nothing" test ! -e "$run/clicked"
expect "polybar: it met no tag it refused" test -z "$(grep -E 'error' "$out/polybar.log")"

echo "pictures and logs in $out"
exit "$failed"
