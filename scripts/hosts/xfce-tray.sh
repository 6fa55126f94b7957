# xfce4-panel's notification area (the systray plugin), which serves its
# own watcher. The rest as in xfce.sh.
# shellcheck source=xfce.sh
. "$here/scripts/hosts/xfce.sh"
host_title="XFCE 4.18, notification area (systray plugin)"
xfce_plugin=systray
