# waybar showing quillbar's text-bar output (quillbar --bar=waybar) in a
# custom module: the README's snippet pasted into the bar's config as it
# stands, with waybar starting quillbar itself. The rest as in waybar.sh.
# shellcheck source=waybar.sh
. "$here/scripts/hosts/waybar.sh"
host_title() { echo "waybar $(version_of 2 waybar --version) (sway $(version_of 2 sway --version)), custom module"; }
# Nothing goes on the bus in this mode.
watcher_name=

waybar_config() {
  /usr/bin/python3 "$here/scripts/hosts/waybar-config-from-readme.py" "$here/README.md" /dev/stdout
}
# The snippet runs quillbar by name: the copy, on the bar's PATH, with the
# locale the pictures show.
host_start_quillbar() { :; }
user_locale=en_US.UTF-8
# The module sits at the right end: the picture of the bar is its right half.
panel_box=320x30+320+0
