#!/usr/bin/env bash
# Installs from Debian's archive everything quillbar needs to build, run and
# test. The README and CI both call this one script.
#   --hosts  also the real panel hosts that scripts/take-screenshots.sh and
#            the host check (tests/hosts) bring up, and what reads them back
#            (--screenshots, its old name, does the same)
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format-14
  nlohmann-json3-dev libicu-dev libglib2.0-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  # the number test builds a German locale for itself with localedef
  locales tzdata
  # run and test: a private session bus, the real panel watcher and menu
  # client, gdbus, the HTTPS fixture and its certificates, namespaces
  dbus-daemon dbus-bin libglib2.0-bin ayatana-indicator-application libdbusmenu-tools
  python3 openssl ca-certificates iproute2 util-linux
  # the Debian package and its checks (its AppStream entry, its icon theme
  # as GTK looks icons up), and the user unit under a real systemd user
  # manager
  dpkg-dev file lintian desktop-file-utils appstream python3-gi gir1.2-gtk-3.0 systemd man-db binutils gzip
  # the fuzzer (clang's libFuzzer runtime) and the leak check
  clang-14 libclang-rt-14-dev valgrind
  # scripts/check-polybar.sh: a real polybar under Xvfb, clicked on and
  # looked at
  polybar xvfb xdotool imagemagick fonts-dejavu-core
  # scripts/check-command-bars.sh: the README's --once snippets in the real
  # programs
  i3blocks tmux conky-std
  # the Plasma widget's test (tests/plasma): Qt's qmltestrunner and QtTest
  qtdeclarative5-dev-tools qml-module-qttest
)
# Each host with only what it needs to start here (no recommends): the
# panel, its tray or indicator plugin, and the window manager or compositor
# it expects.
host_packages=(
  # every host, beside the X server, pointer and pictures above: reading
  # the pictures, the desktop's colour
  tesseract-ocr x11-xserver-utils
  # the SVG loader GTK hosts draw their own symbolic icons with
  librsvg2-common
  # XFCE, with the Generic Monitor for quillbar --once
  xfwm4 xfce4-panel xfce4-indicator-plugin xfce4-genmon-plugin
  # GNOME Shell with the extension; gsettings reaches the shell through
  # dconf; the pictures and the pointer through Python's GIO
  gnome-shell gnome-shell-extension-appindicator dconf-gsettings-backend python3-gi gir1.2-glib-2.0
  # KDE Plasma: the shell, the desktop layout with its tray, the window
  # manager; Qt 6's X platform plugin (Plasma 6, LXQt 2) loads only with
  # libxcb-cursor0, which nothing depends on
  plasma-workspace plasma-desktop kwin-x11 libxcb-cursor0
  # MATE and LXQt, under openbox
  mate-panel mate-indicator-applet lxqt-panel openbox
  # waybar in sway, and the pictures of a Wayland screen
  sway waybar grim
)

for option in "$@"; do
  case $option in
    --hosts | --screenshots) packages+=("${host_packages[@]}") ;;
    *) echo "usage: $0 [--hosts]" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${packages[@]}"
