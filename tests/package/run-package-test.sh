#!/usr/bin/env bash
# Builds the Debian package (or takes one), checks it, installs it as a user
# would with apt-get, runs the installed program against the local fixture,
# then removes and purges it. Needs root: it installs into the system.
# The package is made in build-package/ (or $QUILLBAR_PACKAGE_BUILD_DIR: the
# test command hands it its own Release build, which it then only packs).
# Usage: run-package-test.sh [PATH/quillbar_VERSION_ARCH.deb]
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
repo=$(cd "$here/../.." && pwd)
build=${QUILLBAR_PACKAGE_BUILD_DIR:-$repo/build-package}

[ "$(id -u)" -eq 0 ] || { echo "$0: run as root: it installs the package" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
# Other installs on the machine may hold dpkg's lock for a while.
apt=(apt-get -y -q -o DPkg::Lock::Timeout=300)

# The fixture run needs the stand-in panel from the build tree, so the tree
# is built even when a package is given; a tree that is configured already
# keeps its configuration.
build_tree() {
  if [ ! -e "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAR_BUILD_TESTS=OFF >/dev/null || return 1
  fi
  cmake --build "$build" -j "${QUILLBAR_JOBS:-4}" >/dev/null
}
build_tree || { echo "$0: the build in $build failed" >&2; exit 1; }
viewer=$build/tools/panel_viewer/quillbar-panel-viewer

if [ $# -ge 1 ]; then
  deb=$(realpath "$1")
else
  rm -f "$build"/quillbar_*.deb
  (cd "$build" && cpack -G DEB >/dev/null) || { echo "$0: cpack failed" >&2; exit 1; }
  deb=$(ls "$build"/quillbar_*.deb)
fi
echo "package: $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' >"$work/files"

# The README's package recipe, configured afresh, looks for the program's own
# libraries only: nothing of the tests or benchmarks.
package_recipe_needs_only_program_libraries() {
  cmake -S "$repo" -B "$work/recipe" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAR_BUILD_TESTS=OFF \
    >"$work/recipe.log" 2>&1 || { tail -n 20 "$work/recipe.log"; return 1; }
  local found
  found=$(grep -E '^(GTest|GMock|benchmark|ZLIB|Threads)[A-Za-z_]*:' "$work/recipe/CMakeCache.txt")
  [ -z "$found" ] || { echo "looked for: $found"; return 1; }
}
check "the package recipe looks for no test or benchmark library" package_recipe_needs_only_program_libraries

check "package files pass their validators" "$here/check-package-files.sh" "$deb"

installs_with_apt() {
  "${apt[@]}" install "$deb" >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log"; return 1; }
  [ "$(dpkg-query -W -f '${Status}' quillbar)" = "install ok installed" ]
}
check "apt-get installs the package and its dependencies" installs_with_apt

installed_files_in_place() {
  local missing=0 file
  while read -r file; do [ -e "$file" ] || { echo "missing: $file"; missing=1; }; done <"$work/files"
  [ "$(command -v quillbar)" = /usr/bin/quillbar ] || { echo "quillbar is not /usr/bin/quillbar"; missing=1; }
  [ "$(man -w quillbar)" = /usr/share/man/man1/quillbar.1.gz ] || { echo "man does not find quillbar(1)"; missing=1; }
  return "$missing"
}
check "installed files are in place" installed_files_in_place

# Nothing of the machine that built it: neither the source nor the build
# folder's path, in any string of the program. Such a path starts a string
# or follows what no path name holds: with the tree at /quillbar, as in a
# fresh root, "../share/quillbar/" is the program's own data, not it.
installed_program_names_no_build_path() {
  local found="" path pattern
  for path in "$repo" "$(realpath "$build")" "$build"; do
    pattern=$(printf '%s' "$path" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
    found+=$(strings -a /usr/bin/quillbar | grep -E "(^|[^[:alnum:]._~/-])$pattern(/|$)")
  done
  [ -z "$found" ] || { echo "$found"; return 1; }
}
check "installed program carries no build path" installed_program_names_no_build_path

# With the program and manual page installed, the unit verifies unchanged.
installed_unit_verifies() {
  mkdir -m 700 -p "$work/runtime"
  XDG_RUNTIME_DIR=$work/runtime silent systemd-analyze verify --user /usr/lib/systemd/user/quillbar.service
}
check "installed user unit verifies" installed_unit_verifies

# The installed program fetches from the fixture and shows the price in the
# label and the figures in the menu of a panel on a private session bus.
installed_program_shows_price() {
  LANG=en_US.UTF-8 LC_ALL= LC_MONETARY= LC_TIME= TZ=UTC \
    "$repo/scripts/run-with-fixture.sh" --quillbar /usr/bin/quillbar --viewer "$viewer" --duration 8 \
    >"$work/run.log" 2>&1
  cat "$work/run.log"
  local expected
  for expected in 'label: Quillar: $3.42' '  0.00008123 BTC' '  1h: -0.52%' '  Rank: 7' '  Quit'; do
    grep -qxF -- "$expected" "$work/run.log" || { echo "not shown: '$expected'"; return 1; }
  done
}
check "installed program shows the price from the fixture" installed_program_shows_price

# A systemd user manager in the fixture's namespace starts the enabled unit
# with its sandbox, restarts it after a crash, and stops it with the session;
# see user-unit-session.sh.
installed_unit_runs_in_session() {
  LANG=en_US.UTF-8 LC_ALL= LC_MONETARY= LC_TIME= TZ=UTC \
    "$repo/scripts/run-with-fixture.sh" --quillbar "$here/user-unit-session.sh" --viewer "$viewer" --duration 40 \
    >"$work/unit.log" 2>&1
  cat "$work/unit.log"
  local expected
  for expected in 'unit running: active/running exe=/usr/bin/quillbar CapBnd:0000000000000000 ' \
    "unit icon theme: '/usr/share/quillbar/icons'" \
    'unit restarted: active/running restarts=1' 'unit stopped: inactive result=success status=0'; do
    grep -qF -- "[quillbar stdout] $expected" "$work/unit.log" || { echo "not seen: '$expected'"; return 1; }
  done
  # Once from the first process, once from the restarted one.
  [ "$(grep -cxF 'label: Quillar: $3.42' "$work/unit.log")" -ge 2 ] || { echo "the price was not shown twice"; return 1; }
}
check "installed user unit runs quillbar in a session" installed_unit_runs_in_session

# Plasma's own package tool lists the installed widget and reads its
# metadata, as the shell does when a user adds widgets.
installed_widget_listed_by_plasma() {
  local tool
  tool=$(command -v kpackagetool6 kpackagetool5 | head -n 1)
  [ -n "$tool" ] || { echo "kpackagetool5 or kpackagetool6 is missing (scripts/install-dependencies.sh --hosts)"; return 1; }
  # Read whole before grep: grep -q leaves at its match, and pipefail would
  # count the tool's broken pipe.
  local listed shown
  listed=$("$tool" --type Plasma/Applet --list --global 2>&1)
  grep -qx org.example.quillbar <<<"$listed" || { echo "$tool does not list org.example.quillbar"; return 1; }
  shown=$("$tool" --type Plasma/Applet --show org.example.quillbar --global 2>&1)
  echo "$shown"
  # kpackagetool6 pads the names before the colons; kpackagetool5 does not.
  grep -q '^ *Name *: quillbar$' <<<"$shown" && grep -q '^ *Path *: /usr/share/plasma/plasmoids/org.example.quillbar/$' <<<"$shown"
}
check "installed Plasma widget is listed by Plasma's package tool" installed_widget_listed_by_plasma

# The folder the running program names is a theme in which GTK finds the icon.
check "installed icon theme is one GTK looks the icon up in" "$here/look-up-icon-by-name.py" /usr/share/quillbar/icons

removes_cleanly() {
  "${apt[@]}" remove quillbar >"$work/remove.log" 2>&1 || { tail -n 20 "$work/remove.log"; return 1; }
  # apt-get cannot purge what it no longer knows: with no conffiles, the
  # package is gone once removed. dpkg purges whatever is left.
  dpkg --purge quillbar >>"$work/remove.log" 2>&1 || { tail -n 20 "$work/remove.log"; return 1; }
  local left=0 file
  while read -r file; do [ ! -e "$file" ] || { echo "left behind: $file"; left=1; }; done <"$work/files"
  local status
  status=$(dpkg-query -W -f '${Status}' quillbar 2>/dev/null)
  case $status in
    "" | *" not-installed") ;;
    *) echo "dpkg still lists quillbar: $status"; left=1 ;;
  esac
  return "$left"
}
check "apt-get removes and purges every file" removes_cleanly

finish
