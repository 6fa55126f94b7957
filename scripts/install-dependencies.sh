#!/usr/bin/env bash
# Installs from Debian's archive everything quillbar needs to build, run and
# test. The README and CI both call this one script.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libicu-dev libglib2.0-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev zlib1g-dev
  # the number test builds a German locale for itself with localedef
  locales tzdata
  # run and test: a private session bus, the real panel watcher and menu
  # client, gdbus, the HTTPS fixture and its certificates, namespaces
  dbus-daemon dbus-bin libglib2.0-bin ayatana-indicator-application libdbusmenu-tools
  python3 openssl ca-certificates iproute2 util-linux
)

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${packages[@]}"
