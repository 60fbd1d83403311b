"""A private X server, with a mouse and a way to look at the screen."""

import ctypes
import os
import struct
import subprocess
import time

PATIENCE = 240  # seconds; only a failing test ever waits this long


def wait_for(condition, what):
    deadline = time.monotonic() + PATIENCE
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"waited in vain for {what}")
        time.sleep(0.05)
    return result


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("sent", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 24)]


class Desktop:
    def __init__(self, folder):
        self._screen = folder / "Xvfb_screen0"
        reading, writing = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writing), "-screen", "0", "1100x800x24", "-fbdir", folder,
             "-noreset"], pass_fds=[writing], stderr=subprocess.DEVNULL)
        os.close(writing)
        with os.fdopen(reading) as number:
            self.display = ":" + number.readline().strip()
        self.environment = {"DISPLAY": self.display, "SDL_VIDEODRIVER": "x11"}

    def close(self):
        self._server.terminate()
        self._server.wait()

    def do(self, *words):
        """Runs xdotool."""
        return subprocess.run(["xdotool", *map(str, words)], env=os.environ | self.environment,
                              capture_output=True, text=True).stdout.strip()

    def window(self):
        """Waits for the map's window, and moves it to the top left corner."""
        found = wait_for(lambda: self.do("search", "--onlyvisible", "--name", "Orvex Maps"), "a window")
        self.do("windowmove", found, 0, 0, "windowfocus", found)
        return int(found)

    def drag(self, button, start, end, steps=12):
        self.do("mousemove", *start, "mousedown", button)
        for step in range(1, steps + 1):
            self.do("sleep", 0.03, "mousemove",
                    *(a + (b - a) * step // steps for a, b in zip(start, end)))
        self.do("sleep", 0.3, "mouseup", button)

    def count(self, colour, left=0):
        """How many pixels of the screen, from the column `left` on, are 0xRRGGBB."""
        dump = self._screen.read_bytes()
        header = struct.unpack(">25I", dump[:100])
        height, stride, start = header[5], header[12], header[0] + 12 * header[19]
        rows = (memoryview(dump)[start + y * stride:][left * 4:stride].cast("I") for y in range(height))
        return sum(pixel & 0xFFFFFF == colour for row in rows for pixel in row)

    def centre(self, colour):
        """The middle of the pixels of the screen that are 0xRRGGBB, or None if there are none."""
        dump = self._screen.read_bytes()
        header = struct.unpack(">25I", dump[:100])
        width, height, stride, start = header[4], header[5], header[12], header[0] + 12 * header[19]
        xs, ys = [], []
        for y in range(height):
            row = memoryview(dump)[start + y * stride:][:width * 4].cast("I")
            for x, pixel in enumerate(row):
                if pixel & 0xFFFFFF == colour:
                    xs.append(x)
                    ys.append(y)
        return (sum(xs) // len(xs), sum(ys) // len(ys)) if xs else None

    def ask_to_close(self, window):
        """Does what a window manager does when the close button is pressed."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        display = ctypes.c_void_p(x11.XOpenDisplay(self.display.encode()))
        message = ClientMessage(type=33, window=window, format=32,
                                message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
        message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, ctypes.c_ulong(window), 0, ctypes.c_long(0), ctypes.byref(message))
        x11.XCloseDisplay(display)
