#!/usr/bin/python3
"""Reads a dbusmenu menu through libdbusmenu-glib's client, the library the
indicator hosts read menus with, and prints it as nested blocks, one
property a line (`"label": 'text'`, `"type": 'separator'`), in GVariant text.

Debian dropped the dbusmenu-dumper tool with GTK 2 (Debian 13 has none);
this reads the menu through the same client library on every release.
Needs python3-gi and gir1.2-dbusmenu-glib-0.4; no display.
Usage: dump-dbus-menu.py --dbus-name=NAME --dbus-object=PATH
"""

import argparse
import sys

import gi

gi.require_version("Dbusmenu", "0.4")
from gi.repository import Dbusmenu, GLib  # noqa: E402

# The client fetches the layout once it sees the name; a menu that never
# comes is a failure, not a wait.
TIMEOUT_SECONDS = 8


def print_item(item, depth, out):
    space = " " * depth
    lines = [f'{space}"id": {item.get_id()}']
    for name in sorted(item.properties_list()):
        lines.append(f'{space}"{name}": {item.property_get_variant(name).print_(False)}')
    out.write(",\n".join(lines))
    children = item.get_children()
    if children:
        inner = " " * (depth + 4)
        out.write(f',\n{space}"submenu": [\n')
        for index, child in enumerate(children):
            out.write(f"{inner}{{\n")
            print_item(child, depth + 6, out)
            out.write(f"\n{inner}}}" + ("," if index + 1 < len(children) else "") + "\n")
        out.write(f"{space}]")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dbus-name", required=True)
    parser.add_argument("--dbus-object", required=True)
    options = parser.parse_args()

    loop = GLib.MainLoop()
    result = {"status": 1}
    client = Dbusmenu.Client.new(options.dbus_name, options.dbus_object)

    # The layout is complete when the client says it has updated it with a
    # root in place; the properties come with the layout.
    def layout_updated(_client):
        root = client.get_root()
        if root is None:
            return
        sys.stdout.write("{\n")
        print_item(root, 2, sys.stdout)
        sys.stdout.write("\n}\n")
        result["status"] = 0
        loop.quit()

    def timed_out():
        sys.stderr.write(f"{sys.argv[0]}: no menu from {options.dbus_name} {options.dbus_object} "
                         f"in {TIMEOUT_SECONDS} s\n")
        loop.quit()
        return GLib.SOURCE_REMOVE

    client.connect("layout-updated", layout_updated)
    GLib.timeout_add_seconds(TIMEOUT_SECONDS, timed_out)
    loop.run()
    return result["status"]


if __name__ == "__main__":
    sys.exit(main())
