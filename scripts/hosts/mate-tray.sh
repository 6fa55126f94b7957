# mate-panel's notification area, which serves its own watcher and shows
# the items beside the old X tray icons. The rest as in mate.sh.
# shellcheck source=mate.sh
. "$here/scripts/hosts/mate.sh"
host_title() { echo "MATE $(version_of 2 dpkg-query -W -f '${Version}' mate-panel), notification area"; }
mate_applet=NotificationAreaAppletFactory::NotificationArea
