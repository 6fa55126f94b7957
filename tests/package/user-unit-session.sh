#!/usr/bin/env bash
# Stands in for the quillbar binary in scripts/run-with-fixture.sh, so that
# it runs inside that script's namespace, beside the fixture and the panel
# viewer on its private session bus. Starts a systemd user manager there,
# enables the installed quillbar.service as a user would, starts a graphical
# session target, and prints one "unit ..." line for each thing it sees:
#   unit running ...   the unit's state and its process's confinement (the
#                      empty capability bounding set is the unit's doing)
#   unit icon theme .. the folder the item names as its IconThemePath
#   unit restarted ... the unit's state after its process was killed
#   unit stopped ...   the unit's state after the session target stopped
# The caller checks these lines and the label the viewer prints.
set -uo pipefail

# systemd refuses to run a user manager on a machine not booted with it;
# this mount namespace is the test's own.
mkdir -p /run/systemd
mount -t tmpfs tmpfs /run/systemd || exit 1
mkdir /run/systemd/system

units=$XDG_CONFIG_HOME/systemd/user
mkdir -p "$units"
# What a desktop's session does: bind graphical-session.target to itself.
cat >"$units/test-session.target" <<'UNIT'
[Unit]
Description=The graphical session of the package test
BindsTo=graphical-session.target
Before=graphical-session.target
UNIT

/lib/systemd/systemd --user --log-target=console >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null; wait' EXIT

# shellcheck source=scripts/lib/background.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/background.sh"
manager_up() { [[ $(systemctl --user is-system-running) =~ ^(running|degraded)$ ]]; }
wait_for 20 manager_up || { echo "unit manager did not start"; exit 1; }

# A user manager sets its own bus address; desktops hand it theirs, as
# dbus-update-activation-environment --systemd does.
systemctl --user set-environment DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
systemctl --user enable quillbar.service
systemctl --user start test-session.target

unit() { systemctl --user show -p "$1" --value quillbar.service; }
# item_property NAME: the item's property as gdbus prints it.
item_property() {
  gdbus call --session --dest "org.kde.StatusNotifierItem-$(unit MainPID)-1" --object-path /StatusNotifierItem \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
label() { item_property XAyatanaLabel; }
price_shown() { label | grep -q "'Quillar: "; }
wait_for 20 price_shown

pid=$(unit MainPID)
echo "unit running: $(unit ActiveState)/$(unit SubState)" \
  "exe=$(readlink "/proc/$pid/exe")" \
  "$(awk '$1 == "CapBnd:" || $1 == "NoNewPrivs:" || $1 == "Seccomp:" { printf "%s%s ", $1, $2 }' "/proc/$pid/status")"
echo "unit icon theme: $(item_property IconThemePath | sed -n "s/^(<\(.*\)>,)$/\1/p")"

# A crash is restarted (Restart=on-failure), after RestartSec=.
kill -KILL "$pid"
restarted() { [ "$(unit NRestarts)" -ge 1 ] && [ "$(unit SubState)" = running ] && [ "$(unit MainPID)" != "$pid" ]; }
wait_for 15 restarted
wait_for 20 price_shown
echo "unit restarted: $(unit ActiveState)/$(unit SubState) restarts=$(unit NRestarts)"

# Ending the session stops the unit (PartOf=), with SIGTERM: quillbar's
# exit status 0 counts as success, and no restart follows.
systemctl --user stop graphical-session.target
wait_for 10 test "$(unit ActiveState)" = inactive
sleep 1
echo "unit stopped: $(unit ActiveState) result=$(unit Result) status=$(unit ExecMainStatus)"
