#!/usr/bin/env bash
# Installs from Debian's archive everything quillbar needs to build, run and
# test. The README and CI both call this one script.
#   --screenshots  also what scripts/take-screenshots.sh needs: a real panel
#                  under Xvfb
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format-14
  nlohmann-json3-dev libicu-dev libglib2.0-dev libcurl4-openssl-dev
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
)
screenshot_packages=(
  xvfb xfwm4 xfce4-panel xfce4-indicator-plugin xdotool imagemagick x11-xserver-utils fonts-dejavu-core
)

for option in "$@"; do
  case $option in
    --screenshots) packages+=("${screenshot_packages[@]}") ;;
    *) echo "usage: $0 [--screenshots]" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${packages[@]}"
