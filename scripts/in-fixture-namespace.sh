#!/usr/bin/env bash
# Runs COMMAND where quillbar meets only the project's own services: in a
# network and mount namespace made for the call, where the API host resolves
# to 127.0.0.1 and a test CA made now is the only trusted one, with the local
# HTTPS fixture on port 443 and, unless told otherwise, the stand-in panel on
# a private session bus. The quillbar binary runs there unchanged. COMMAND
# starts what it runs itself; it finds the set-up in these variables:
#
#   QUILLBAR_FIXTURE_WORK           the call's scratch directory (removed at the end)
#   QUILLBAR_FIXTURE_SCENARIO_FILE  what the fixture answers: write a scenario
#                                   name to a new file and rename it over this
#   QUILLBAR_FIXTURE_LOG            the fixture's output: one "request" line each
#   QUILLBAR_PANEL_LOG              the panel's output: a "label:" line and the
#                                   "menu:" rows for each state the item had
#   DBUS_SESSION_BUS_ADDRESS        the private bus
#
# Exits with COMMAND's status. Needs root, for the namespaces.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
viewer=${QUILLBAR_BUILD_DIR:-$here/build}/tools/panel_viewer/quillbar-panel-viewer
scenario=good
api_host=api.quillar.example
show_panel=no

usage() {
  cat <<USAGE
usage: $0 [--scenario NAME] [--viewer PATH|none] [--show-panel] [--api-host HOST] -- COMMAND [ARG...]
  --scenario    what the fixture answers first (default: $scenario)
  --viewer      the stand-in panel, or none for a real one COMMAND starts (default: $viewer)
  --show-panel  print what the stand-in panel draws on standard output too
  --api-host    the API host the binaries were built for (default: $api_host)
USAGE
}

inside=no
while [ $# -gt 0 ]; do
  case $1 in
    --scenario) scenario=$2; shift 2 ;;
    --viewer) viewer=$2; shift 2 ;;
    --show-panel) show_panel=yes; shift ;;
    --api-host) api_host=$2; shift 2 ;;
    --inside-namespace) inside=yes; shift ;;
    --) shift; break ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { usage >&2; exit 2; }
[ "$viewer" = none ] || [ -x "$viewer" ] || { echo "$0: $viewer is not built; build first (see README.md)" >&2; exit 1; }

if [ "$inside" = no ]; then
  [ "$(id -u)" -eq 0 ] || { echo "$0: needs root for its namespaces" >&2; exit 1; }
  options=(--scenario "$scenario" --viewer "$viewer" --api-host "$api_host")
  [ "$show_panel" = no ] || options+=(--show-panel)
  exec unshare --net --mount --propagation private -- "$0" --inside-namespace "${options[@]}" -- "$@"
fi

work=$(mktemp -d /tmp/quillbar-fixture.XXXXXX)
pids=()
cleanup() {
  # Last started, first ended: the bus goes after everything on it.
  for ((index = ${#pids[@]} - 1; index >= 0; index--)); do
    kill "${pids[index]}" 2>/dev/null || true
    wait "${pids[index]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# Only loopback exists here; a default route through it makes the network
# count as reachable without any packet leaving the machine.
ip link set lo up
ip route add default dev lo
ip -6 route add default dev lo 2>/dev/null || true

"$here/tests/fixture/make-certificates.sh" "$work/certificates" >/dev/null
mount --bind "$work/certificates/ca-store" /etc/ssl/certs
printf '127.0.0.1 localhost %s\n::1 localhost\n' "$api_host" >"$work/hosts"
[ -e /etc/hosts ] || { echo "$0: no /etc/hosts to put the API host's address over: apt-get install netbase" >&2; exit 1; }
mount --bind "$work/hosts" /etc/hosts

# The test CA is the only one trusted here: a bundle or folder named in
# the caller's environment would be trusted beside it, or, where the bind
# mount hides it, be said to be missing.
unset SSL_CERT_FILE SSL_CERT_DIR

# Services the bus starts inherit its environment: keep them out of the
# real home.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS
pids+=("$bus_pid")

export QUILLBAR_FIXTURE_WORK=$work
export QUILLBAR_FIXTURE_SCENARIO_FILE=$work/scenario
export QUILLBAR_FIXTURE_LOG=$work/fixture.log
export QUILLBAR_PANEL_LOG=$work/panel.log

echo "$scenario" >"$QUILLBAR_FIXTURE_SCENARIO_FILE"
/usr/bin/python3 "$here/tests/fixture/ticker_fixture.py" --port 443 \
  --cert "$work/certificates/server.pem" --key "$work/certificates/server.key" \
  --scenario-file "$QUILLBAR_FIXTURE_SCENARIO_FILE" >"$QUILLBAR_FIXTURE_LOG" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do grep -qs '^listening' "$QUILLBAR_FIXTURE_LOG" && break; sleep 0.05; done
grep -qs '^listening' "$QUILLBAR_FIXTURE_LOG" || { cat "$QUILLBAR_FIXTURE_LOG" >&2; exit 1; }

if [ "$viewer" != none ]; then
  ready=$work/viewer-ready
  if [ "$show_panel" = yes ]; then
    "$viewer" --ready-file "$ready" > >(tee "$QUILLBAR_PANEL_LOG") &
  else
    "$viewer" --ready-file "$ready" >"$QUILLBAR_PANEL_LOG" 2>&1 &
  fi
  pids+=("$!")
  for _ in $(seq 100); do [ ! -e "$ready" ] || break; sleep 0.05; done
  [ -e "$ready" ] || { echo "$0: the stand-in panel did not start" >&2; exit 1; }
fi

# Money and dates follow the user's locale; a machine set to C shows the
# plain POSIX forms, so show what a typical desktop user would see instead.
case ${LANG:-C} in C|C.*|POSIX) export LANG=en_US.UTF-8 ;; esac

status=0
"$@" || status=$?
exit "$status"
