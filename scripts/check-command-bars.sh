#!/usr/bin/env bash
# Runs the README's snippets for the bars that run quillbar --once at an
# interval and can be read without a screen: i3blocks (its i3bar protocol
# on standard output), tmux (the status line it draws on a terminal) and
# conky (on its console). Each real program runs the snippet as it stands
# in README.md, against the local fixture in the namespace of
# scripts/in-fixture-namespace.sh, with quillbar on its PATH; the check
# fails unless each shows the price, and tmux a name of its formats as
# sent. genmon and LXQt's plugin are read
# from their screens by scripts/take-screenshots.sh.
# Usage: check-command-bars.sh [QUILLBAR]   (default: the build's quillbar)
# The texts looked for hold a literal $.
# shellcheck disable=SC2016
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quillbar=$(realpath "${1:-${QUILLBAR_BUILD_DIR:-$here/build}/src/platform/linux/quillbar}")
[ -x "$quillbar" ] || { echo "$0: $quillbar is not built" >&2; exit 1; }
for program in i3blocks tmux conky python3; do
  command -v "$program" >/dev/null || { echo "$0: $program is missing: apt-get install i3blocks tmux conky-std" >&2; exit 1; }
done

if [ -z "${QUILLBAR_FIXTURE_WORK:-}" ]; then
  [ "$(id -u)" -eq 0 ] || exec sudo "$0" "$quillbar"
  exec "$here/scripts/in-fixture-namespace.sh" --viewer none -- "$0" "$quillbar"
fi

work=$QUILLBAR_FIXTURE_WORK
# shellcheck source=scripts/lib/background.sh
. "$here/scripts/lib/background.sh"
# shellcheck source=scripts/lib/readme-snippet.sh
. "$here/scripts/lib/readme-snippet.sh"
trap end_started_processes EXIT

# The snippets run quillbar by name, under the locale of the README's texts.
mkdir -p "$work/bin"
cp "$quillbar" "$work/bin/quillbar"
export PATH="$work/bin:$PATH" LANG=en_US.UTF-8 TZ=UTC
unset LC_ALL LC_MONETARY
price='Quillar: $3.42'
failed=0

# shows BAR FILE: whether FILE holds the price, said for BAR either way.
shows() {
  if wait_for 15 grep -qF "$price" "$2"; then
    echo "$1: the README's snippet shows $price"
  else
    echo "$1: the README's snippet did not show $price; its output:" >&2
    tail -c 2000 "$2" "${2%.out}.err" >&2 2>/dev/null || true
    failed=1
  fi
}

snippet() { readme_snippet "$1" >"$2" || { echo "$0: README.md holds no snippet with $1" >&2; exit 1; }; }

# i3blocks writes the i3bar protocol on standard output, no bar needed.
snippet 'interval=' "$work/i3blocks.conf"
start_i3blocks() { i3blocks -c "$work/i3blocks.conf" >"$work/i3blocks.out" 2>"$work/i3blocks.err" & pids+=("$!"); }
start_i3blocks
shows i3blocks "$work/i3blocks.out"

# tmux draws its status line only for a client on a terminal: one of its
# own, of 100 columns, whose output goes to OUT, for 20 s at most.
tmux_client() {
  python3 - "$1" tmux -S "$work/tmux.socket" -f "$work/tmux.conf" new-session <<'PTY' &
import fcntl, os, pty, select, struct, sys, termios, time
pid, terminal = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm"
    os.execvp(sys.argv[2], sys.argv[2:])
fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 10, 100, 0, 0))
with open(sys.argv[1], "wb") as out:
    end = time.monotonic() + 20
    while time.monotonic() < end:
        if select.select([terminal], [], [], 0.1)[0]:
            try:
                out.write(os.read(terminal, 65536))
            except OSError:
                break
            out.flush()
PTY
  pids+=("$!")
}
snippet "#(quillbar" "$work/tmux.conf"
tmux_client "$work/tmux.out"
shows tmux "$work/tmux.out"
tmux -S "$work/tmux.socket" kill-server 2>/dev/null || true

# A name of tmux's formats and styles shows as text, none of them read;
# tmux shows the name's "##" as one "#".
echo format-name >"$work/scenario.new"
mv "$work/scenario.new" "$QUILLBAR_FIXTURE_SCENARIO_FILE"
price='#{host}#[reverse]Quil#lar: $3.42'
tmux_client "$work/tmux-format-name.out"
shows "tmux, a name of formats and styles" "$work/tmux-format-name.out"
tmux -S "$work/tmux.socket" kill-server 2>/dev/null || true
echo good >"$work/scenario.new"
mv "$work/scenario.new" "$QUILLBAR_FIXTURE_SCENARIO_FILE"
price='Quillar: $3.42'

# conky on its console rather than on X, around the README's text, for two
# updates: it writes its console output when it ends.
snippet 'execi' "$work/conky-text.conf"
{
  echo 'conky.config = { out_to_x = false, out_to_wayland = false, out_to_console = true, update_interval = 1, total_run_times = 2 }'
  cat "$work/conky-text.conf"
} >"$work/conky.conf"
conky -c "$work/conky.conf" >"$work/conky.out" 2>"$work/conky.err" &
pids+=("$!")
shows conky "$work/conky.out"

exit "$failed"
