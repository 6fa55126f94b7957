#!/usr/bin/env bash
# Checks a built quillbar .deb without installing it: its contents, the
# desktop entries, the AppStream entry, the icon theme, the user unit, the
# manual page, and lintian.
# Usage: check-package-files.sh PATH/quillbar_VERSION_ARCH.deb
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"

deb=${1:?usage: $0 PATH/quillbar_VERSION_ARCH.deb}
[ -f "$deb" ] || { echo "no such package: $deb" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
dpkg-deb -x "$deb" "$tree"
version=$(dpkg-deb -f "$deb" Version)

application_id=org.example.quillbar
metainfo=usr/share/metainfo/$application_id.metainfo.xml
icon_theme=usr/share/quillbar/icons
widget=usr/share/plasma/plasmoids/$application_id

expected_files=(
  usr/bin/quillbar
  usr/share/applications/$application_id.desktop
  "$metainfo"
  usr/share/quillbar/autostart/quillbar.desktop
  usr/lib/systemd/user/quillbar.service
  usr/share/man/man1/quillbar.1.gz
  usr/share/doc/quillbar/copyright
  usr/share/doc/quillbar/changelog.gz
  usr/share/icons/hicolor/scalable/apps/quillbar.svg
  usr/share/icons/hicolor/16x16/apps/quillbar.png
  usr/share/icons/hicolor/22x22/apps/quillbar.png
  usr/share/icons/hicolor/24x24/apps/quillbar.png
  usr/share/icons/hicolor/32x32/apps/quillbar.png
  usr/share/icons/hicolor/48x48/apps/quillbar.png
  "$icon_theme/hicolor/index.theme"
  "$icon_theme/hicolor/scalable/apps/quillbar.svg"
  "$icon_theme/hicolor/48x48/apps/quillbar.png"
  "$widget/metadata.json"
  "$widget/contents/ui/main.qml"
  "$widget/contents/ui/itemText.js"
  "$widget/contents/ui/labelParts.js"
)
# Plasma 6's widget comes with the QML module it imports, where Qt 6 looks.
if grep -q '"X-Plasma-API-Minimum-Version": "6' "$tree/$widget/metadata.json" 2>/dev/null; then
  widget_module=$(cd "$tree" && find usr/lib -path '*/qt6/qml/org/example/quillbar/bus' -type d | head -n 1)
  expected_files+=("${widget_module:-usr/lib/qt6/qml/org/example/quillbar/bus}/qmldir"
    "${widget_module:-usr/lib/qt6/qml/org/example/quillbar/bus}/libquillbar_widget_bus.so")
fi

has_expected_files() {
  local missing=0 file
  for file in "${expected_files[@]}"; do
    [ -f "$tree/$file" ] || { echo "missing: /$file"; missing=1; }
  done
  # Starting at login is each user's choice, never the package's.
  [ ! -e "$tree/etc/xdg/autostart" ] || { echo "installs into /etc/xdg/autostart"; missing=1; }
  # That index belongs to the system's hicolor theme.
  [ ! -e "$tree/usr/share/icons/hicolor/index.theme" ] || { echo "installs hicolor's own index.theme"; missing=1; }
  # KDE Plasma 6 draws NAME-symbolic in place of the item's icon wherever
  # it finds one, untinted unless the file follows KDE's colour scheme:
  # the coin is the only icon.
  local symbolic
  symbolic=$(find "$tree" -name 'quillbar-symbolic*')
  [ -z "$symbolic" ] || { echo "installs a symbolic icon, which Plasma 6 draws instead of the coin: $symbolic"; missing=1; }
  return "$missing"
}

# appstreamcli exits non-zero on any error or warning; both kinds print a
# line of their own. The project has no homepage yet: AppStream 1.0
# (Debian 13) warns of that, 0.16 (Debian 12) has no such check and refuses
# to hear of it.
appstream=(appstreamcli validate --no-net)
if [[ $(appstreamcli validate --no-net --override=url-homepage-missing=info /dev/null 2>&1) != *"not recognized"* ]]; then
  appstream+=(--override=url-homepage-missing=info)
fi
appstream_validates() {
  local output status=0
  output=$("${appstream[@]}" "$tree/$metainfo" 2>&1) || status=$?
  echo "$output"
  [ "$status" -eq 0 ] && ! grep -qE '^(E|W):' <<<"$output"
}

# The tree as a software centre's indexer reads it: the entry, its desktop
# entry by the same id and its icon.
appstream_tree_validates() {
  local output status=0
  output=$("${appstream[0]}" validate-tree "${appstream[@]:2}" "$tree" 2>&1) || status=$?
  echo "$output"
  [ "$status" -eq 0 ] && ! grep -qE '^(E|W):' <<<"$output"
}

# metainfo_value SED-PATTERN: the first match's group in the AppStream entry.
metainfo_value() { sed -n "s|$1|\\1|p" "$tree/$metainfo" | head -n 1; }

metainfo_matches_package() {
  local id launchable release release_date changelog_date
  id=$(metainfo_value '.*<id>\(.*\)</id>.*')
  launchable=$(metainfo_value '.*<launchable type="desktop-id">\(.*\)</launchable>.*')
  release=$(metainfo_value '.*<release version="\([^"]*\)".*')
  release_date=$(metainfo_value '.*<release [^>]*date="\([^"]*\)".*')
  changelog_date=$(date -u -d "$(zcat "$tree/usr/share/doc/quillbar/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)" +%F)
  echo "id $id, launchable $launchable, release $release of $release_date"
  [ "$launchable" = "$id.desktop" ] || { echo "launchable is not the id's desktop entry"; return 1; }
  [ -f "$tree/usr/share/applications/$id.desktop" ] || { echo "no desktop entry $id.desktop"; return 1; }
  grep -qx '    <binary>quillbar</binary>' "$tree/$metainfo" || { echo "provides no binary quillbar"; return 1; }
  [ "$release" = "$version" ] || { echo "newest release is $release, package is $version"; return 1; }
  [ "$release_date" = "$changelog_date" ] || { echo "released $release_date, changelog says $changelog_date"; return 1; }
}

# The unit names /usr/bin/quillbar; before installing, point a copy at the
# unpacked program, and let `man` find the unpacked manual page.
unit=$work/unit/quillbar.service
mkdir -p "$work/unit" "$work/runtime"
chmod 700 "$work/runtime"
if [ -f "$tree/usr/lib/systemd/user/quillbar.service" ]; then
  sed "s|^ExecStart=/usr/bin/|ExecStart=$tree/usr/bin/|" "$tree/usr/lib/systemd/user/quillbar.service" >"$unit"
fi

verify_unit() {
  XDG_RUNTIME_DIR=$work/runtime MANPATH=$tree/usr/share/man silent systemd-analyze verify --user "$unit"
}

# Fails if the sandboxing options were dropped: the exposure rises above
# 5.0 (the threshold is given in tenths).
unit_exposure() {
  XDG_RUNTIME_DIR=$work/runtime MANPATH=$tree/usr/share/man \
    systemd-analyze security --offline=true --user --threshold=50 "$unit" | tail -n 1
}

manual_page_renders() {
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$tree/usr/share/man/man1/quillbar.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

program_is_stripped_and_executable() {
  local program=$tree/usr/bin/quillbar
  [ "$(stat -c %a "$program")" = 755 ] || { echo "mode $(stat -c %a "$program")"; return 1; }
  ! readelf -S "$program" | grep -q '\.symtab' || { echo "not stripped"; return 1; }
}

# dpkg-shlibdeps ran: the libraries the program links come as dependencies.
depends_on_shared_libraries() {
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for library in libc6 libcurl4 libglib2.0-0 libicu; do
    [[ $depends == *"$library"* ]] || { echo "no $library"; return 1; }
  done
}

changelog_matches_version() {
  local top
  top=$(zcat "$tree/usr/share/doc/quillbar/changelog.gz" | head -n 1)
  [[ $top == "quillbar ($version) "* ]] || { echo "changelog starts '$top', package is $version"; return 1; }
}

# The Plasma widget: its metadata is JSON and names the widget by its
# folder, where the shells look it up.
widget_metadata_matches() {
  /usr/bin/python3 - "$tree/$widget/metadata.json" "$application_id" <<'PYTHON'
import json, sys
path, application_id = sys.argv[1:]
with open(path, encoding="utf-8") as file:
    metadata = json.load(file)
problems = []
if metadata["KPlugin"]["Id"] != application_id:
    problems.append(f"Id {metadata['KPlugin']['Id']}, not {application_id}")
if metadata.get("KPackageStructure") != "Plasma/Applet":
    problems.append("not a Plasma/Applet package")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PYTHON
}

lintian_accepts() {
  lintian --display-info --pedantic --fail-on error "$deb"
}

check "package holds quillbar's files" has_expected_files
check "desktop entry validates" silent desktop-file-validate "$tree/usr/share/applications/$application_id.desktop"
check "autostart entry validates" silent desktop-file-validate "$tree/usr/share/quillbar/autostart/quillbar.desktop"
check "user unit verifies" verify_unit
check "user unit is sandboxed" unit_exposure
check "manual page renders without warnings" manual_page_renders
check "program is stripped and executable" program_is_stripped_and_executable
check "dependencies come from the linked libraries" depends_on_shared_libraries
check "changelog names the package version" changelog_matches_version
check "AppStream entry validates without errors or warnings" appstream_validates
check "AppStream tree validates without errors or warnings" appstream_tree_validates
check "AppStream entry names the desktop entry, the program and this release" metainfo_matches_package
check "icon theme folder is a complete theme GTK looks the icon up in" \
  "$here/look-up-icon-by-name.py" "$tree/$icon_theme"
check "Plasma widget's metadata names its folder" widget_metadata_matches
check "lintian reports no errors" lintian_accepts
finish
