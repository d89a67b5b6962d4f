#!/usr/bin/env python3
"""Counts what a program draws into its window, for the end-to-end tours.

Reads requests from standard input, one a line, and answers each with a line:
  <x> <y> <count> <seconds> <title>
      Waits until the window at that screen point has been drawn into count times from
      now (X DAMAGE reports: one each time its pixels change after the last was seen), at
      most seconds long. Answers "ok", "timeout" or "no window". The window is the deepest
      one there inside the top-level window whose title begins with the title given: a
      dialog over it, or one that is going, is not the view.
A frame being drawn when the request comes may be the first count: waiting for two
means at least one whole frame drawn after the request.
"""
import ctypes
import select
import sys
import time
from ctypes import POINTER, byref, c_int, c_ulong, c_void_p

X = ctypes.CDLL("libX11.so.6")
DAMAGE = ctypes.CDLL("libXdamage.so.1")
X.XOpenDisplay.restype = c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = c_ulong
X.XDefaultRootWindow.argtypes = [c_void_p]
X.XTranslateCoordinates.argtypes = [c_void_p, c_ulong, c_ulong, c_int, c_int, POINTER(c_int), POINTER(c_int),
                                    POINTER(c_ulong)]
X.XConnectionNumber.argtypes = [c_void_p]
X.XPending.argtypes = [c_void_p]
X.XNextEvent.argtypes = [c_void_p, c_void_p]
X.XSync.argtypes = [c_void_p, c_int]
X.XSetErrorHandler.argtypes = [c_void_p]
X.XQueryTree.argtypes = [c_void_p, c_ulong, POINTER(c_ulong), POINTER(c_ulong), POINTER(POINTER(c_ulong)),
                         POINTER(ctypes.c_uint)]
X.XFetchName.argtypes = [c_void_p, c_ulong, POINTER(ctypes.c_char_p)]
X.XFree.argtypes = [c_void_p]
DAMAGE.XDamageQueryExtension.argtypes = [c_void_p, POINTER(c_int), POINTER(c_int)]
DAMAGE.XDamageCreate.restype = c_ulong
DAMAGE.XDamageCreate.argtypes = [c_void_p, c_ulong, c_int]
DAMAGE.XDamageDestroy.argtypes = [c_void_p, c_ulong]
DAMAGE.XDamageSubtract.argtypes = [c_void_p, c_ulong, c_ulong, c_ulong]
REPORT_NON_EMPTY = 3

# A window that goes away between two requests is an error reply, not the end of this helper.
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

    def top_level(self, title):
        root, parent, children, count = c_ulong(), c_ulong(), POINTER(c_ulong)(), ctypes.c_uint()
        if not X.XQueryTree(self.display, self.root, byref(root), byref(parent), byref(children), byref(count)):
            return 0
        found = 0
        for i in range(count.value):
            name = ctypes.c_char_p()
            if X.XFetchName(self.display, children[i], byref(name)) and name.value is not None:
                if name.value.decode(errors="replace").startswith(title):
                    found = children[i]
                X.XFree(name)
            if found:
                break
        if children:
            X.XFree(children)
        return found

    def window_at(self, top, x, y):
        window = top
        while True:
            dx, dy, child = c_int(), c_int(), c_ulong()
            if not X.XTranslateCoordinates(self.display, self.root, window, x, y, byref(dx), byref(dy), byref(child)):
                return window
            if not child.value:
                return window
            window = child.value

    def drained(self):
        """Events read so far; the count of damage reports among them."""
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
            x, y, count, seconds, title = line.rstrip("\n").split(" ", 4)
            x, y, count, seconds = int(x), int(y), int(count), float(seconds)
        except ValueError:
            print(f"bad request: {line.strip()}", flush=True)
            continue
        top = counter.top_level(title)
        if not top:
            print("no window", flush=True)
            continue
        window = counter.window_at(top, x, y)
        done = counter.wait(window, count, seconds)
        print("ok" if done else "timeout", flush=True)


if __name__ == "__main__":
    main()
