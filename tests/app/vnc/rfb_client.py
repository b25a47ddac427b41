#!/usr/bin/env python3
"""A small VNC (RFB 3.8) viewer for the run command's headless test.

    rfb_client.py PORT PASSWORD

Says, one line each, what the server did:
  refused <reason>   a viewer with a wrong password, or asking for no password, is turned away
  shown WxH          the right password opens the desktop and the app has drawn and come to rest
  wheel-down / wheel-up
                     five wheel notches (pointer buttons 5, then 4) over the window change what
                     is shown
Exits 1, saying why, at the first thing that does not happen.
"""
import hashlib
import socket
import struct
import sys
import time
import warnings

DEADLINE_S = 60


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def des_encrypt(key, block):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES
        except ImportError:
            from cryptography.hazmat.primitives.ciphers.algorithms import TripleDES
        from cryptography.hazmat.primitives.ciphers import Cipher, modes
        # Three equal keys make single DES.
        encryptor = Cipher(TripleDES(key * 3), modes.ECB()).encryptor()
        return encryptor.update(block) + encryptor.finalize()


def vnc_response(password, challenge):
    # VNC authentication keys DES with the password's bits mirrored in each byte.
    key = bytes(int("{:08b}".format(b)[::-1], 2) for b in password.encode()[:8].ljust(8, b"\0"))
    return des_encrypt(key, challenge[:8]) + des_encrypt(key, challenge[8:])


class Connection:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE_S)

    def read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("the server closed the connection")
            data += chunk
        return data

    def u8(self):
        return self.read(1)[0]

    def u32(self):
        return struct.unpack(">I", self.read(4))[0]

    def handshake(self, security_type, password):
        """Returns None once authenticated, else the server's reason for refusing."""
        version = self.read(12)
        if not version.startswith(b"RFB 003."):
            fail("not an RFB server: %r" % version)
        self.sock.sendall(b"RFB 003.008\n")
        count = self.u8()
        if count == 0:
            return self.read(self.u32()).decode(errors="replace")
        offered = list(self.read(count))
        if 1 in offered:
            fail("the server offers a connection without a password (security types %s)" % offered)
        if security_type not in offered:
            # A viewer that wants what is not offered gives up: that is the refusal it meets.
            return "security type %d not offered (offered: %s)" % (security_type, offered)
        self.sock.sendall(bytes([security_type]))
        if security_type == 2:
            self.sock.sendall(vnc_response(password, self.read(16)))
        if self.u32() != 0:
            return self.read(self.u32()).decode(errors="replace")
        return None


class Viewer(Connection):
    def open(self, password):
        refused = self.handshake(2, password)
        if refused is not None:
            fail("the right password was refused: " + refused)
        self.sock.sendall(b"\x01")  # shared
        self.width, self.height = struct.unpack(">HH", self.read(4))
        pixel_format = self.read(16)
        self.bytes_per_pixel = pixel_format[0] // 8
        self.read(self.u32())  # the desktop's name
        self.sock.sendall(struct.pack(">BxHi", 2, 1, 0))  # raw pixels only
        self.frame = bytearray(self.width * self.height * self.bytes_per_pixel)

    def snapshot(self):
        """The whole screen as the server has it now."""
        self.sock.sendall(struct.pack(">BBHHHH", 3, 0, 0, 0, self.width, self.height))
        while True:
            kind = self.u8()
            if kind == 0:
                break
            if kind == 2:  # bell
                continue
            if kind == 3:  # cut text
                self.read(3)
                self.read(self.u32())
                continue
            fail("unexpected server message %d" % kind)
        self.read(1)
        (rects,) = struct.unpack(">H", self.read(2))
        bpp = self.bytes_per_pixel
        for _ in range(rects):
            x, y, w, h, encoding = struct.unpack(">HHHHi", self.read(12))
            if encoding != 0:
                fail("the server sent encoding %d, not raw pixels" % encoding)
            pixels = self.read(w * h * bpp)
            for row in range(h):
                start = ((y + row) * self.width + x) * bpp
                self.frame[start:start + w * bpp] = pixels[row * w * bpp:(row + 1) * w * bpp]
        return hashlib.sha256(self.frame).hexdigest()

    def wait_for(self, what, condition):
        deadline = time.monotonic() + DEADLINE_S
        while time.monotonic() < deadline:
            if condition(self.snapshot()):
                return
            time.sleep(0.2)
        fail("gave up waiting: " + what)

    def wait_until_still(self, what):
        """Until three snapshots in a row are the same and something is drawn."""
        seen = []

        def still(digest):
            seen.append(digest)
            drawn = len(set(self.frame[i] for i in range(0, len(self.frame), 4099))) > 2
            return drawn and len(seen) >= 3 and len(set(seen[-3:])) == 1

        self.wait_for(what, still)
        return seen[-1]

    def pointer(self, buttons, x, y):
        self.sock.sendall(struct.pack(">BBHH", 5, buttons, x, y))

    def wheel(self, button, notches):
        x, y = self.width // 2, self.height // 2
        for _ in range(notches):
            self.pointer(1 << (button - 1), x, y)
            self.pointer(0, x, y)


def main():
    port, password = int(sys.argv[1]), sys.argv[2]
    wrong = "x" + password[1:] if not password.startswith("x") else "y" + password[1:]
    for security_type, given in ((2, wrong), (1, "")):
        refused = Connection(port).handshake(security_type, given)
        if refused is None:
            fail("a viewer without the password was let in (security type %d)" % security_type)
        print("refused " + refused.strip().replace("\n", " "), flush=True)

    viewer = Viewer(port)
    viewer.open(password)
    # Hovering can light something up: the pointer is on the window before the picture is taken.
    viewer.pointer(0, viewer.width // 2, viewer.height // 2)
    before = viewer.wait_until_still("the app to draw and come to rest")
    print("shown %dx%d" % (viewer.width, viewer.height), flush=True)
    for button, name in ((5, "wheel-down"), (4, "wheel-up")):
        viewer.wheel(button, 5)
        viewer.wait_for("%s to change the picture" % name, lambda digest: digest != before)
        print(name, flush=True)
        before = viewer.wait_until_still("the app to come to rest after " + name)


if __name__ == "__main__":
    main()
