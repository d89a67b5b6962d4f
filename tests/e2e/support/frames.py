#!/usr/bin/env python3
"""Counts what a program draws into its view, for the end-to-end tours.

Reads requests from standard input, one a line, and answers each with a line:
  <x> <y> <width> <height> <count> <seconds>
      Waits until the window that covers exactly that part of the screen (a program's
      view: a window of its own inside the main window; the deepest such one that shows)
      has been drawn into count times from now (X DAMAGE reports: one each time its
      pixels change after the last was seen), at most seconds long. Answers "ok",
      "timeout" or "no window".
A frame being drawn when the request comes may be the first count: waiting for two
means at least one whole frame drawn after the request.
"""
import ctypes
import select
import sys
import time
from ctypes import POINTER, byref, c_int, c_long, c_uint, c_ulong, c_void_p

X = ctypes.CDLL("libX11.so.6")
DAMAGE = ctypes.CDLL("libXdamage.so.1")


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int), ("border_width", c_int),
                ("depth", c_int), ("visual", c_void_p), ("root", c_ulong), ("class_", c_int),
                ("bit_gravity", c_int), ("win_gravity", c_int), ("backing_store", c_int),
                ("backing_planes", c_ulong), ("backing_pixel", c_ulong), ("save_under", c_int),
                ("colormap", c_ulong), ("map_installed", c_int), ("map_state", c_int),
                ("all_event_masks", c_long), ("your_event_mask", c_long), ("do_not_propagate_mask", c_long),
                ("override_redirect", c_int), ("screen", c_void_p)]


X.XOpenDisplay.restype = c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = c_ulong
X.XDefaultRootWindow.argtypes = [c_void_p]
X.XQueryTree.argtypes = [c_void_p, c_ulong, POINTER(c_ulong), POINTER(c_ulong), POINTER(POINTER(c_ulong)),
                         POINTER(c_uint)]
X.XGetWindowAttributes.argtypes = [c_void_p, c_ulong, POINTER(WindowAttributes)]
X.XFree.argtypes = [c_void_p]
X.XConnectionNumber.argtypes = [c_void_p]
X.XPending.argtypes = [c_void_p]
X.XNextEvent.argtypes = [c_void_p, c_void_p]
X.XSync.argtypes = [c_void_p, c_int]
X.XSetErrorHandler.argtypes = [c_void_p]
DAMAGE.XDamageQueryExtension.argtypes = [c_void_p, POINTER(c_int), POINTER(c_int)]
DAMAGE.XDamageCreate.restype = c_ulong
DAMAGE.XDamageCreate.argtypes = [c_void_p, c_ulong, c_int]
DAMAGE.XDamageDestroy.argtypes = [c_void_p, c_ulong]
DAMAGE.XDamageSubtract.argtypes = [c_void_p, c_ulong, c_ulong, c_ulong]
REPORT_NON_EMPTY = 3
IS_VIEWABLE = 2

# A window that goes while it is looked at is an error reply, not the end of this helper.
ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)(lambda display, error: 0)


class Counter:
    def __init__(self):
        self.display = X.XOpenDisplay(None)
        if not self.display:
            sys.exit("frames.py: no display")
        X.XSetErrorHandler(ERROR_HANDLER)
        self.root = X.XDefaultRootWindow(self.display)
        self.event_base, error_base = c_int(), c_int()
        if not DAMAGE.XDamageQueryExtension(self.display, byref(self.event_base), byref(error_base)):
            sys.exit("frames.py: the display has no DAMAGE extension")
        self.event = ctypes.create_string_buffer(192)

    def children(self, window):
        root, parent, children, count = c_ulong(), c_ulong(), POINTER(c_ulong)(), c_uint()
        if not X.XQueryTree(self.display, window, byref(root), byref(parent), byref(children), byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            X.XFree(children)
        return found

    def window_covering(self, box):
        """The deepest viewable window whose place on the screen is box (x, y, w, h), or 0."""
        found, found_depth = 0, -1
        places = [(self.root, 0, 0, 0)]
        while places:
            window, left, top, depth = places.pop()
            for child in self.children(window):
                attributes = WindowAttributes()
                if not X.XGetWindowAttributes(self.display, child, byref(attributes)):
                    continue
                if attributes.map_state != IS_VIEWABLE:
                    continue
                x = left + attributes.x + attributes.border_width
                y = top + attributes.y + attributes.border_width
                if (x, y, attributes.width, attributes.height) == box and depth > found_depth:
                    found, found_depth = child, depth
                places.append((child, x, y, depth + 1))
        return found

    def drained(self):
        """Reads the events that came; the count of damage reports among them."""
        reports = 0
        while X.XPending(self.display):
            X.XNextEvent(self.display, self.event)
            if ctypes.cast(self.event, POINTER(c_int))[0] == self.event_base.value:
                reports += 1
        return reports

    def wait(self, window, count, seconds):
        """A damage object of its own for each wait: one kept between waits was seen to stop
        reporting after a while."""
        damage = DAMAGE.XDamageCreate(self.display, window, REPORT_NON_EMPTY)
        try:
            # a new object holds the whole window as damaged, and says so once
            while True:
                DAMAGE.XDamageSubtract(self.display, damage, 0, 0)
                X.XSync(self.display, 0)
                if not self.drained():
                    break
            return self.count_reports(damage, count, seconds)
        finally:
            DAMAGE.XDamageDestroy(self.display, damage)
            X.XSync(self.display, 0)
            self.drained()

    def count_reports(self, damage, count, seconds):
        # A report comes again only once the damage is taken away: each one read is
        # followed by a subtraction, or the window would seem never to be drawn again.
        deadline = time.monotonic() + seconds
        seen = 0
        connection = X.XConnectionNumber(self.display)
        while True:
            reports = self.drained()
            if reports:
                seen += reports
                if seen >= count:
                    return True
                DAMAGE.XDamageSubtract(self.display, damage, 0, 0)
                X.XSync(self.display, 0)
                continue  # what the sync read waits in the queue, not on the connection
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([connection], [], [], left)


def main():
    counter = Counter()
    for line in sys.stdin:
        try:
            x, y, width, height, count, seconds = line.split()
            box = (int(x), int(y), int(width), int(height))
            count, seconds = int(count), float(seconds)
        except ValueError:
            print(f"bad request: {line.strip()}", flush=True)
            continue
        window = counter.window_covering(box)
        if not window:
            print("no window", flush=True)
            continue
        print("ok" if counter.wait(window, count, seconds) else "timeout", flush=True)


if __name__ == "__main__":
    main()
