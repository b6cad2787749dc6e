"""Key presses and pointer moves on a Wayland compositor, as a user's own
keyboard and mouse would give them: a small client of the compositor's
virtual keyboard (zwp_virtual_keyboard_manager_v1) and virtual pointer
(zwlr_virtual_pointer_manager_v1) protocols, speaking the wire protocol
directly so that it needs no library.

    keyboard = WaylandInput()           # WAYLAND_DISPLAY, XDG_RUNTIME_DIR
    keyboard.type_text("30000")
    keyboard.key("Return")
    keyboard.move_to(100, 200, 1280, 1024)
"""
import array
import os
import socket
import struct
import time

# The keys that the runs need, by their Linux input event codes.
KEY_CODES = {
    "1": 2, "2": 3, "3": 4, "4": 5, "5": 6, "6": 7, "7": 8, "8": 9, "9": 10, "0": 11,
    "BackSpace": 14, "Tab": 15, "a": 30, "Return": 28, "Shift": 42,
}
BUTTON_LEFT = 0x110

# A keymap of the usual layout; the compositor and the client compile it
# from the system's keyboard descriptions.
KEYMAP = b"""xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
\0"""


class ProtocolError(Exception):
    pass


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


class WaylandInput:
    def __init__(self, display=None):
        name = display or os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.buffer = b""
        self.next_id = 2
        self.globals = {}
        self.registry = self._new_id()
        self._send(1, 1, struct.pack("=I", self.registry))  # wl_display.get_registry
        self.round_trip()
        seat = self._bind("wl_seat", 1)
        keyboards = self._bind("zwp_virtual_keyboard_manager_v1", 1)
        pointers = self._bind("zwlr_virtual_pointer_manager_v1", 1)
        self.keyboard = self._new_id()
        self._send(keyboards, 0, struct.pack("=II", seat, self.keyboard))  # create_virtual_keyboard
        self.pointer = self._new_id()
        self._send(pointers, 0, struct.pack("=II", seat, self.pointer))  # create_virtual_pointer
        keymap = os.memfd_create("keymap")
        os.write(keymap, KEYMAP)
        self._send(self.keyboard, 0, struct.pack("=II", 1, len(KEYMAP)), fds=[keymap])  # keymap, xkb v1
        os.close(keymap)
        self.round_trip()
        # The first key after a keymap arrives with the keyboard's change
        # and may be lost on the way: a Shift press that means nothing.
        self.key("Shift")
        time.sleep(0.2)

    # ---- the wire ------------------------------------------------------------

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _send(self, target, opcode, payload, fds=()):
        message = struct.pack("=II", target, (8 + len(payload)) << 16 | opcode) + payload
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))] if fds else []
        self.socket.sendmsg([message], ancillary)

    def _bind(self, interface, version):
        if interface not in self.globals:
            raise ProtocolError("the compositor offers no %s" % interface)
        new = self._new_id()
        # wl_registry.bind(name, new_id of an interface named on the wire)
        payload = struct.pack("=I", self.globals[interface]) + _string(interface) + struct.pack("=II", version, new)
        self._send(self.registry, 0, payload)
        return new

    def round_trip(self):
        """Returns once the compositor has handled every request so far."""
        callback = self._new_id()
        self._send(1, 0, struct.pack("=I", callback))  # wl_display.sync
        while True:
            target, opcode, payload = self._read_event()
            if target == 1 and opcode == 0:  # wl_display.error
                _, code = struct.unpack_from("=II", payload)
                length = struct.unpack_from("=I", payload, 8)[0]
                raise ProtocolError("error %d: %s" % (code, payload[12:12 + length - 1].decode()))
            if target == self.registry and opcode == 0:  # wl_registry.global
                number, length = struct.unpack_from("=II", payload)
                self.globals[payload[8:8 + length - 1].decode()] = number
            if target == callback and opcode == 0:  # wl_callback.done
                return

    def _read_event(self):
        while True:
            if len(self.buffer) >= 8:
                target, word = struct.unpack_from("=II", self.buffer)
                size = word >> 16
                if len(self.buffer) >= size:
                    payload, self.buffer = self.buffer[8:size], self.buffer[size:]
                    return target, word & 0xFFFF, payload
            data = self.socket.recv(65536)
            if not data:
                raise ProtocolError("the compositor closed the connection")
            self.buffer += data

    @staticmethod
    def _now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    # ---- input ---------------------------------------------------------------

    def key(self, name):
        code = KEY_CODES[name]
        for state in (1, 0):  # pressed, released
            self._send(self.keyboard, 1, struct.pack("=III", self._now(), code, state))
        self.round_trip()

    def type_text(self, text, delay=0.03):
        for character in text:
            self.key(character)
            time.sleep(delay)

    def move_to(self, x, y, width, height):
        """Puts the pointer at (x, y) of a layout width x height large."""
        self._send(self.pointer, 1, struct.pack("=IIIII", self._now(), x, y, width, height))  # motion_absolute
        self._send(self.pointer, 4, b"")  # frame
        self.round_trip()

    def click(self):
        for state in (1, 0):
            self._send(self.pointer, 2, struct.pack("=III", self._now(), BUTTON_LEFT, state))
            self._send(self.pointer, 4, b"")
        self.round_trip()

    def close(self):
        self.socket.close()
