#!/usr/bin/env bash
# Installs from Debian's archive (Debian 12 or 13) what quillbar needs. The
# README and CI both call this one script.
#   (no option)  building the program and the stand-in panel, and running
#                them against the local fixture (scripts/run-with-fixture.sh)
#   --tests      also everything scripts/test.sh runs on this machine: the
#                tests and their real components, clang, the package checks,
#                polybar, valgrind, and debootstrap for the fresh Debian 13
#                root that the test command builds and tests in
#   --hosts      also the real panel hosts that scripts/take-screenshots.sh
#                and the host check (tests/hosts) bring up, and what reads
#                them back (--screenshots, its old name, does the same);
#                with --tests. This is what the test command and CI need.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/lib/debian-release.sh"

tests=no
hosts=no
for option in "$@"; do
  case $option in
    --tests) tests=yes ;;
    --hosts | --screenshots) tests=yes hosts=yes ;;
    *) echo "usage: $0 [--tests] [--hosts]" >&2; exit 2 ;;
  esac
done
case $debian_release in
  12 | 13) ;;
  *) echo "$0: needs Debian 12 or 13; this is $(. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-}" || echo unknown)" >&2; exit 1 ;;
esac

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libicu-dev libglib2.0-dev libcurl4-openssl-dev libssl-dev
  # the run against the fixture: a private session bus, the HTTPS fixture
  # and its certificates, the namespace, and an /etc/hosts to bind the API
  # host's over (netbase makes one where a minimal root has none)
  dbus-daemon python3 openssl ca-certificates iproute2 util-linux netbase
)
# Plasma 6's widget (Debian 13) reaches the bus through a QML module of ours,
# built with Qt 6's QtDBus and QtQml; Debian 12 installs Plasma 5's widget.
[ "$debian_release" = 12 ] || packages+=(qt6-base-dev qt6-declarative-dev)
test_packages=(
  "clang-format-$clang_version" libgtest-dev libgmock-dev zlib1g-dev
  # the number test builds a German locale for itself with localedef
  locales tzdata
  # the real panel watcher and menu client (libdbusmenu-glib's, through
  # Python), gdbus
  dbus-bin libglib2.0-bin ayatana-indicator-application python3-gi gir1.2-dbusmenu-glib-0.4
  # the Debian package and its checks (its AppStream entry, its icon theme
  # as GTK looks icons up, which takes gdk-pixbuf's SVG loader), and the
  # user unit under a real systemd user manager
  dpkg-dev file lintian desktop-file-utils appstream gir1.2-gtk-3.0 librsvg2-common systemd man-db binutils gzip
  # the confinement's rules, read from outside the real binary
  strace
  # the clang build, the fuzzers (clang's libFuzzer runtime) and the leak check
  "clang-$clang_version" "libclang-rt-$clang_version-dev" valgrind
  # scripts/check-polybar.sh: a real polybar under Xvfb, clicked on and
  # looked at
  polybar xvfb xdotool imagemagick fonts-dejavu-core
  # scripts/check-command-bars.sh: the README's --once snippets in the real
  # programs
  i3blocks tmux conky-std
  # the Plasma widget's test (tests/plasma): Qt's qmltestrunner and QtTest
  qtdeclarative5-dev-tools qml-module-qttest
  # the fresh Debian 13 root of the test command
  debootstrap
)
# Each host with only what it needs to start here (no recommends): the
# panel, its tray or indicator plugin, and the window manager or compositor
# it expects.
host_packages=(
  # every host, beside the X server, pointer and pictures above: reading
  # the pictures, the desktop's colour
  tesseract-ocr x11-xserver-utils
  # XFCE, with the Generic Monitor for quillbar --once
  xfwm4 xfce4-panel xfce4-indicator-plugin xfce4-genmon-plugin
  # GNOME Shell with the extension; gsettings reaches the shell through
  # dconf; the pictures and the pointer through Python's GIO
  gnome-shell gnome-shell-extension-appindicator dconf-gsettings-backend gir1.2-glib-2.0
  # KDE Plasma: the shell, the desktop layout with its tray, the window
  # manager; Qt 6's X platform plugin (Plasma 6, LXQt 2) loads only with
  # libxcb-cursor0, which nothing depends on
  plasma-workspace plasma-desktop kwin-x11 libxcb-cursor0
  # Plasma's package tool, which the package test lists the widget with;
  # Plasma 6 (Debian 13) does not pull it in
  "kpackagetool$([ "$debian_release" = 12 ] && echo 5 || echo 6)"
  # MATE and LXQt, under openbox
  mate-panel mate-indicator-applet lxqt-panel openbox
  # waybar in sway, and the pictures of a Wayland screen
  sway waybar grim
)
# KDE Plasma 6 as a Wayland session (Debian 13's Plasma): the compositor,
# nested in Xvfb, and Qt 6's Wayland platform plugin for the shell
[ "$debian_release" != 13 ] || host_packages+=(kwin-wayland qt6-wayland)
[ "$tests" = no ] || packages+=("${test_packages[@]}")
[ "$hosts" = no ] || packages+=("${host_packages[@]}")

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
# Another install on the machine may hold dpkg's lock for a while.
apt-get -o DPkg::Lock::Timeout=300 update
apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${packages[@]}"
