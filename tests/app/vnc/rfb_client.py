#!/usr/bin/env python3
"""A small VNC (RFB 3.8) viewer for the run command's headless test.

    rfb_client.py PORT PASSWORD

Says, one line each, what the server did:
  refused <reason>   a viewer with a wrong password, or asking for no password, is turned away
  shown WxH          the right password opens the desktop and the app has drawn and come to rest,
                     its window filling the desktop
  reader             clicks on the home feed's first comic, then on its Read button, open the
                     comic's reader (the app signed in, on an 800x600 desktop)
  wheel-down / wheel-up
                     five wheel notches (pointer buttons 5, then 4) over the reader move its
                     page, and the reader stays
Exits 1, saying why, at the first thing that does not happen.
"""
import hashlib
import select
import socket
import struct
import sys
import time
import warnings

DEADLINE_S = 60
# Where the first comic of the home feed's "For You" row and then the comic page's Read button are
# on the 800x600 desktop the test asks for.
FIRST_COMIC = (300, 520)
# The screen is at rest once the server has had nothing new to send for this long.
QUIET_S = 1.0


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
        self.asked = False  # an incremental request the server has not answered yet

    def ask(self, incremental):
        self.sock.sendall(struct.pack(">BBHHHH", 3, 1 if incremental else 0, 0, 0, self.width, self.height))
        self.asked = True

    def snapshot(self):
        """The whole screen as the server has it now. An incremental request still unanswered is
        not waited for: on a screen that stays as it is, its answer never comes, and the server
        answers both requests with the whole screen. A second answer, if any, is the same screen
        again and comes as a change that changes nothing."""
        self.ask(False)
        return self.receive()

    def next_change(self, timeout):
        """The screen after the server's next change, or None when it sends none within `timeout`
        seconds: an incremental request is answered only once something is drawn anew."""
        if not self.asked:
            self.ask(True)
        if not select.select([self.sock], [], [], max(0.0, timeout))[0]:
            return None
        return self.receive()

    def receive(self):
        """Applies the server's next screen update and returns the screen's digest."""
        self.asked = False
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
        """Until the screen satisfies `condition`, looking again at each change the server sends."""
        deadline = time.monotonic() + DEADLINE_S
        digest = self.snapshot()
        while not condition(digest):
            changed = self.next_change(deadline - time.monotonic())
            if changed is None:
                fail("gave up waiting: " + what)
            digest = changed

    def drawn(self):
        return len(set(self.frame[i] for i in range(0, len(self.frame), 4099))) > 2

    def wait_until_still(self, what):
        """Until something is drawn and the server then has nothing new for QUIET_S."""
        deadline = time.monotonic() + DEADLINE_S
        digest = self.snapshot()
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                fail("gave up waiting: " + what)
            changed = self.next_change(min(left, QUIET_S) if self.drawn() else left)
            if changed is None and self.drawn():
                return digest
            digest = changed if changed is not None else digest

    def fills_screen(self):
        """Whether something other than the bare black desktop reaches every edge of the screen."""
        bpp, band = self.bytes_per_pixel, 4

        def lit(x0, y0, x1, y1):
            for y in range(y0, y1):
                row = self.frame[(y * self.width + x0) * bpp:(y * self.width + x1) * bpp]
                if any(row[i] or row[i + 1] or row[i + 2] for i in range(0, len(row), bpp)):
                    return True
            return False

        w, h = self.width, self.height
        return all((lit(0, 0, w, band), lit(0, h - band, w, h), lit(0, 0, band, h), lit(w - band, 0, w, h)))

    def in_reader(self):
        """Whether the reader shows: its page is drawn on black, which reaches both sides of the
        screen (the app's other screens have a light sidebar on the left)."""
        bpp = self.bytes_per_pixel
        for y in range(self.height // 6, self.height * 5 // 6, 7):
            for x in (2, self.width - 3):
                start = (y * self.width + x) * bpp
                if any(self.frame[start:start + 3]):
                    return False
        return True

    def read_button(self):
        """The middle of the comic page's Read button, the one large block of the brand's indigo on
        the screen (its place follows the page's layout for the window's width)."""
        bpp, xs, ys = self.bytes_per_pixel, [], []
        for y in range(0, self.height, 2):
            for x in range(0, self.width, 2):
                start = (y * self.width + x) * bpp
                blue, green, red = self.frame[start], self.frame[start + 1], self.frame[start + 2]
                if blue > 120 and red < 110 and green < 80:
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 500:
            fail("no Read button on the comic's page")
        xs.sort()
        ys.sort()
        return xs[len(xs) // 2], ys[len(ys) // 2]

    def pointer(self, buttons, x, y):
        self.sock.sendall(struct.pack(">BBHH", 5, buttons, x, y))

    def click(self, x, y, what):
        """Rests the pointer on (x, y) first, as a hand does: whatever lights up under it is
        drawn before the press, which then changes what is shown."""
        self.pointer(0, x, y)
        before = self.wait_until_still("the pointer to rest over " + what)
        self.pointer(1, x, y)
        self.pointer(0, x, y)
        self.wait_for("a click on %s to change the screen" % what, lambda digest: digest != before)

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
    if not viewer.fills_screen():
        fail("the window does not fill the %dx%d desktop" % (viewer.width, viewer.height))

    viewer.click(*FIRST_COMIC, "the first comic")
    viewer.wait_until_still("the comic's page to come to rest")
    viewer.click(*viewer.read_button(), "Read")
    viewer.wait_for("the reader to open", lambda digest: viewer.in_reader())
    before = viewer.wait_until_still("the reader to come to rest")
    print("reader", flush=True)
    for button, name in ((5, "wheel-down"), (4, "wheel-up")):
        viewer.wheel(button, 5)
        viewer.wait_for("%s to move the page" % name, lambda digest: digest != before)
        before = viewer.wait_until_still("the reader to come to rest after " + name)
        if not viewer.in_reader():
            fail("%s left the reader" % name)
        print(name, flush=True)


if __name__ == "__main__":
    main()
