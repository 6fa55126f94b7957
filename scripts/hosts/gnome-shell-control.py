#!/usr/bin/python3
"""Drives a headless GNOME Shell from outside, the way a person would:
pictures through org.gnome.Shell.Screenshot, the pointer and keys through
mutter's RemoteDesktop interface.

  gnome-shell-control.py shoot FILE
  gnome-shell-control.py move X Y
  gnome-shell-control.py click BUTTON X Y     (1 left, 3 right)
  gnome-shell-control.py key Escape
"""
import sys
import time

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
remote_desktop = "org.gnome.Mutter.RemoteDesktop"
# Linux input event codes, as mutter takes them.
buttons = {"1": 0x110, "3": 0x111}
keysyms = {"Escape": 0xFF1B}


def call(destination, path, interface, method, signature=None, arguments=()):
    parameters = GLib.Variant(signature, arguments) if signature else None
    return bus.call_sync(destination, path, interface, method, parameters,
                         None, Gio.DBusCallFlags.NONE, 10000, None)


def shoot(path):
    # The shell serves pictures only to the callers it trusts, known by the
    # names they own.
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
         "RequestName", "(su)", ("org.gnome.Screenshot", 4))
    done, _ = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                   "org.gnome.Shell.Screenshot", "Screenshot", "(bbs)",
                   (False, False, path)).unpack()
    if not done:
        sys.exit("the shell took no picture")


def remote(steps):
    """Runs steps in one remote desktop session; the pointer stays where it
    ends."""
    (path,) = call(remote_desktop, "/org/gnome/Mutter/RemoteDesktop", remote_desktop,
                   "CreateSession").unpack()
    session = remote_desktop + ".Session"
    call(remote_desktop, path, session, "Start")
    for method, signature, arguments in steps:
        call(remote_desktop, path, session, method, signature, arguments)
        time.sleep(0.05)
    call(remote_desktop, path, session, "Stop")


def move_to(x, y):
    # Absolute motion needs a screen cast stream; relative motion does not,
    # and the pointer stops at the screen's edge: to the top left corner
    # first, then to the point.
    return [("NotifyPointerMotionRelative", "(dd)", (-100000.0, -100000.0)),
            ("NotifyPointerMotionRelative", "(dd)", (float(x), float(y)))]


def main(command, *arguments):
    if command == "shoot":
        shoot(arguments[0])
    elif command == "move":
        remote(move_to(*arguments))
    elif command == "click":
        button = buttons[arguments[0]]
        remote(move_to(*arguments[1:]) +
               [("NotifyPointerButton", "(ib)", (button, True)),
                ("NotifyPointerButton", "(ib)", (button, False))])
    elif command == "key":
        keysym = keysyms[arguments[0]]
        remote([("NotifyKeyboardKeysym", "(ub)", (keysym, True)),
                ("NotifyKeyboardKeysym", "(ub)", (keysym, False))])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(*sys.argv[1:])
