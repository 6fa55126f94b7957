#!/usr/bin/python3
"""Looks quillbar's icon up by name as GTK hosts do with an item's
IconThemePath, with FOLDER as the only place to search: passes only when
FOLDER is a complete icon theme on its own, with its index.theme.

Debian's python3 and its python3-gi, gir1.2-gtk-3.0, and librsvg2-common:
GTK offers an SVG icon only where gdk-pixbuf has a loader for SVG, as on
every desktop that draws such icons. Needs no display.
Usage: look-up-icon-by-name.py FOLDER
"""

import pathlib
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gtk  # noqa: E402

# The sizes panels ask for, and the larger ones the scalable icon serves.
SIZES = (16, 22, 24, 32, 48, 64, 128)
NAMES = ("quillbar",)


def main():
    folder = pathlib.Path(sys.argv[1]).resolve()
    theme = Gtk.IconTheme.new()
    theme.set_search_path([str(folder)])
    failures = 0
    for name in NAMES:
        for size in SIZES:
            info = theme.lookup_icon(name, size, 0)
            found = pathlib.Path(info.get_filename()) if info else None
            if found is None or folder not in found.parents:
                print(f"{name} at {size} px: not found in {folder} (got {found})")
                failures += 1
    if failures:
        if not any(form.get_name() == "svg" for form in GdkPixbuf.Pixbuf.get_formats()):
            print("gdk-pixbuf has no SVG loader, so GTK skips every SVG icon: apt-get install librsvg2-common")
        return 1
    print(f"{', '.join(NAMES)} found by name at {', '.join(map(str, SIZES))} px in {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
