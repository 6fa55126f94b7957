#!/usr/bin/python3
"""A pointer for a headless wlroots compositor (sway), which has no input
device of its own: without one the seat offers clients no pointer, and bars
show no hover and take no clicks. Speaks the Wayland wire protocol itself
(wlr-virtual-pointer-unstable-v1), so it needs nothing beyond Python.

  virtual-pointer.py WIDTH HEIGHT FIFO

reads commands from FIFO, one a line, until it is ended:
  move X Y        the pointer to X, Y of the WIDTH x HEIGHT output layout
  click BUTTON    1 left, 3 right, pressed and released where it is
"""
import os
import socket
import struct
import sys
import time

# Linux input event codes.
buttons = {"1": 0x110, "3": 0x111}


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"],
                            os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, object_id, opcode, arguments=b""):
        size = 8 + len(arguments)
        self.socket.sendall(struct.pack("<II", object_id, size << 16 | opcode) + arguments)

    def events(self):
        """Yields (object, opcode, arguments) until the caller stops."""
        while True:
            while len(self.buffer) < 8 or len(self.buffer) < self.size():
                data = self.socket.recv(65536)
                if not data:
                    sys.exit("the compositor closed the connection")
                self.buffer += data
            size = self.size()
            object_id, word = struct.unpack_from("<II", self.buffer)
            arguments = self.buffer[8:size]
            self.buffer = self.buffer[size:]
            yield object_id, word & 0xFFFF, arguments

    def size(self):
        return struct.unpack_from("<II", self.buffer)[1] >> 16

    def roundtrip(self, on_event=lambda *event: None):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        for object_id, opcode, arguments in self.events():
            if object_id == callback:
                return
            if object_id == 1 and opcode == 0:  # wl_display.error
                sys.exit("protocol error: %r" % arguments)
            on_event(object_id, opcode, arguments)


def text(value):
    encoded = value.encode() + b"\0"
    padding = (4 - len(encoded) % 4) % 4
    return struct.pack("<I", len(encoded)) + encoded + b"\0" * padding


def read_text(arguments, offset):
    (length,) = struct.unpack_from("<I", arguments, offset)
    value = arguments[offset + 4:offset + 4 + length - 1].decode()
    return value, offset + 4 + (length + 3) // 4 * 4


def virtual_pointer(connection):
    registry = connection.new_id()
    connection.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    globals_seen = {}

    def on_global(object_id, opcode, arguments):
        if object_id == registry and opcode == 0:
            (name,) = struct.unpack_from("<I", arguments)
            interface, offset = read_text(arguments, 4)
            globals_seen[interface] = name

    connection.roundtrip(on_global)
    interface = "zwlr_virtual_pointer_manager_v1"
    if interface not in globals_seen:
        sys.exit("the compositor offers no " + interface)
    manager = connection.new_id()
    connection.send(registry, 0, struct.pack("<I", globals_seen[interface]) +
                    text(interface) + struct.pack("<II", 1, manager))  # wl_registry.bind
    pointer = connection.new_id()
    # create_virtual_pointer(seat: none, the default seat; id)
    connection.send(manager, 0, struct.pack("<II", 0, pointer))
    connection.roundtrip()
    return pointer


def milliseconds():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


def main(width, height, fifo):
    connection = Connection()
    pointer = virtual_pointer(connection)
    width, height = int(width), int(height)
    print("ready", flush=True)
    while True:
        with open(fifo) as commands:
            for line in commands:
                words = line.split()
                if words[:1] == ["move"]:
                    x, y = int(words[1]), int(words[2])
                    connection.send(pointer, 1, struct.pack(  # motion_absolute
                        "<IIIII", milliseconds(), x, y, width, height))
                    connection.send(pointer, 4)  # frame
                elif words[:1] == ["click"]:
                    for state in (1, 0):
                        connection.send(pointer, 2, struct.pack(  # button
                            "<III", milliseconds(), buttons[words[1]], state))
                        connection.send(pointer, 4)
                        time.sleep(0.05)
                connection.roundtrip()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
