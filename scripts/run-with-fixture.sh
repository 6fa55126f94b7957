#!/usr/bin/env bash
# Runs quillbar as a user would see it, on a machine without a desktop: in a
# network and mount namespace made for the run, where the API host resolves
# to 127.0.0.1 and a test CA made now is the only trusted one, against the
# local fixture service, with a stand-in panel on a private session bus that
# prints the label and the menu rows each time they change. The quillbar
# binary runs unchanged. Stops on Ctrl-C, or after --duration seconds.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLBAR_BUILD_DIR:-$here/build}
quillbar=$build/src/platform/linux/quillbar
viewer=$build/tools/panel_viewer/quillbar-panel-viewer
duration=0
scenario=good
api_host=api.quillar.example

usage() {
  cat <<USAGE
usage: $0 [--duration SECONDS] [--scenario NAME] [--quillbar PATH] [--viewer PATH] [--api-host HOST]
  --duration  stop after this many seconds (default: run until Ctrl-C)
  --scenario  what the fixture answers (see tests/fixture/ticker_fixture.py; default: good)
  --quillbar  the quillbar binary to run (default: $quillbar)
  --api-host  the API host the binary was built for (default: $api_host)
USAGE
}

inside=no
while [ $# -gt 0 ]; do
  case $1 in
    --duration) duration=$2; shift 2 ;;
    --scenario) scenario=$2; shift 2 ;;
    --quillbar) quillbar=$2; shift 2 ;;
    --viewer) viewer=$2; shift 2 ;;
    --api-host) api_host=$2; shift 2 ;;
    --inside-namespace) inside=yes; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done

for program in "$quillbar" "$viewer"; do
  [ -x "$program" ] || { echo "$0: $program is not built; build first (see README.md)" >&2; exit 1; }
done

if [ "$inside" = no ]; then
  [ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=QUILLBAR_BUILD_DIR "$0" "$@" \
    --duration "$duration" --scenario "$scenario" --quillbar "$quillbar" --viewer "$viewer" --api-host "$api_host"
  exec unshare --net --mount --propagation private -- "$0" --inside-namespace \
    --duration "$duration" --scenario "$scenario" --quillbar "$quillbar" --viewer "$viewer" --api-host "$api_host"
fi

work=$(mktemp -d /tmp/quillbar-run.XXXXXX)
pids=()
cleanup() {
  # Last started, first ended: the bus goes after everything on it.
  for ((index = ${#pids[@]} - 1; index >= 0; index--)); do
    kill "${pids[index]}" 2>/dev/null || true
    wait "${pids[index]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

# Only loopback exists here; a default route through it makes the network
# count as reachable without any packet leaving the machine.
ip link set lo up
ip route add default dev lo
ip -6 route add default dev lo 2>/dev/null || true

"$here/tests/fixture/make-certificates.sh" "$work/certificates" >/dev/null
mount --bind "$work/certificates/ca-store" /etc/ssl/certs
printf '127.0.0.1 localhost %s\n::1 localhost\n' "$api_host" >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts

# Services the bus starts inherit its environment: keep them out of the
# real home.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS
pids+=("$bus_pid")

echo "$scenario" >"$work/scenario"
/usr/bin/python3 "$here/tests/fixture/ticker_fixture.py" --port 443 \
  --cert "$work/certificates/server.pem" --key "$work/certificates/server.key" \
  --scenario-file "$work/scenario" >"$work/fixture.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do grep -q '^listening' "$work/fixture.log" && break; sleep 0.05; done
grep -q '^listening' "$work/fixture.log" || { cat "$work/fixture.log" >&2; exit 1; }

"$viewer" &
pids+=("$!")
# Money and dates follow the user's locale; a machine set to C shows the
# plain POSIX forms, so show what a typical desktop user would see instead.
case ${LANG:-C} in C|C.*|POSIX) export LANG=en_US.UTF-8 ;; esac
sleep 0.2
"$quillbar" > >(sed -u 's/^/[quillbar stdout] /') 2> >(sed -u 's/^/[quillbar stderr] /' >&2) &
quillbar_pid=$!
pids+=("$quillbar_pid")

if [ "$duration" != 0 ]; then
  sleep "$duration"
else
  wait "$quillbar_pid"
fi
