# xfce4-panel's notification area (the systray plugin), which serves its
# own watcher. The rest as in xfce.sh.
# shellcheck source=xfce.sh
. "$here/scripts/hosts/xfce.sh"
host_title() { echo "XFCE $(version_of 2 xfce4-panel --version), notification area (systray plugin)"; }
xfce_plugin=systray
