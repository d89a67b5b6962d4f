#!/usr/bin/env python3
"""The e2e scripts' one client of the X display: what they ask of the screen, the
windows and the input devices, answered without a process of its own per question
(starting a process costs far more than any of these answers).

Reads requests from standard input, one a line, and answers each with one line:
  frames <x> <y> <width> <height> <count> <seconds>
      Waits until the window that covers exactly that part of the screen (a program's
      view: a window of its own inside the main window; the deepest such one that
      shows) has been drawn into count times from now (X DAMAGE reports: one each time
      its pixels change after the last was seen), at most seconds long. Answers "ok",
      "seen <n>" (fewer came in the time) or "no window". A frame being drawn when the
      request comes may be the first count: waiting for two means at least one whole
      frame drawn after the request.
  share <x> <y> <width> <height> <r> <g> <b> <fuzz %>
      The share (0 to 1) of that part of the screen whose colour lies farther than
      fuzz percent from r,g,b (the distance of ImageMagick's -fuzz: the square root of
      the summed squares of the channels' differences).
  shot <name> <x> <y> <width> <height>
      Keeps that part of the screen under the name; "ok".
  differs <name> <fuzz %> [<x> <y> <width> <height>]
      "<n> <all>": how many of all the pixels of the part kept as name (or of the part of
      it given) now lie farther than fuzz percent from what was kept (ImageMagick's compare
      -metric AE -fuzz).
  colours <x> <y> <width> <height>   how many colours that part of the screen shows
  click <x> <y> [button]       the pointer there, a press and a release (button 1 unless given)
  move <x> <y>                 the pointer there
  down <button> | up <button>  a press or a release at the pointer
  drag <button> <x0> <y0> <x1> <y1> <moves> <milliseconds>
      a press at the first point, moves in that many even steps to the second with that
      pause after each, a release
  buttons <button> <count> <milliseconds>   clicks at the pointer with that pause between
  key <name>... | keydown <name> | keyup <name>
      keys by their X key names ("Escape", "Return") or ctrl, shift, alt; "+" joins keys
      held together ("alt+Return")
  window <pattern>   the id of the first window whose title matches the (Python)
                     regular expression, or "none"
  title <id>         the window's title
  focused <id>       "yes" when the keyboard focus is on the window or inside it, else "no"
  pid <id>           the process id the window names (_NET_WM_PID), or "none"
Input requests answer "ok" once the X server has taken the events, so events that
another client sends after the answer come after them.
"""
import ctypes
import re
import select
import sys
import time
from ctypes import POINTER, byref, c_char_p, c_int, c_long, c_uint, c_ulong, c_void_p

X = ctypes.CDLL("libX11.so.6")
DAMAGE = ctypes.CDLL("libXdamage.so.1")
XTEST = ctypes.CDLL("libXtst.so.6")


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int), ("border_width", c_int),
                ("depth", c_int), ("visual", c_void_p), ("root", c_ulong), ("class_", c_int),
                ("bit_gravity", c_int), ("win_gravity", c_int), ("backing_store", c_int),
                ("backing_planes", c_ulong), ("backing_pixel", c_ulong), ("save_under", c_int),
                ("colormap", c_ulong), ("map_installed", c_int), ("map_state", c_int),
                ("all_event_masks", c_long), ("your_event_mask", c_long), ("do_not_propagate_mask", c_long),
                ("override_redirect", c_int), ("screen", c_void_p)]


class Image(ctypes.Structure):
    """The leading fields of an XImage."""
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int), ("data", c_void_p),
                ("byte_order", c_int), ("bitmap_unit", c_int), ("bitmap_bit_order", c_int),
                ("bitmap_pad", c_int), ("depth", c_int), ("bytes_per_line", c_int), ("bits_per_pixel", c_int),
                ("red_mask", c_ulong), ("green_mask", c_ulong), ("blue_mask", c_ulong)]


X.XOpenDisplay.restype = c_void_p
X.XOpenDisplay.argtypes = [c_char_p]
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
X.XGetImage.restype = POINTER(Image)
X.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
X.XDestroyImage.argtypes = [POINTER(Image)]
X.XInternAtom.restype = c_ulong
X.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
X.XGetWindowProperty.argtypes = [c_void_p, c_ulong, c_ulong, c_long, c_long, c_int, c_ulong, POINTER(c_ulong),
                                 POINTER(c_int), POINTER(c_ulong), POINTER(c_ulong), POINTER(c_void_p)]
X.XGetInputFocus.argtypes = [c_void_p, POINTER(c_ulong), POINTER(c_int)]
X.XStringToKeysym.restype = c_ulong
X.XStringToKeysym.argtypes = [c_char_p]
X.XKeysymToKeycode.restype = ctypes.c_ubyte
X.XKeysymToKeycode.argtypes = [c_void_p, c_ulong]
DAMAGE.XDamageQueryExtension.argtypes = [c_void_p, POINTER(c_int), POINTER(c_int)]
DAMAGE.XDamageCreate.restype = c_ulong
DAMAGE.XDamageCreate.argtypes = [c_void_p, c_ulong, c_int]
DAMAGE.XDamageDestroy.argtypes = [c_void_p, c_ulong]
DAMAGE.XDamageSubtract.argtypes = [c_void_p, c_ulong, c_ulong, c_ulong]
XTEST.XTestFakeMotionEvent.argtypes = [c_void_p, c_int, c_int, c_int, c_ulong]
XTEST.XTestFakeButtonEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
XTEST.XTestFakeKeyEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
REPORT_NON_EMPTY = 3
IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
ANY_PROPERTY_TYPE = 0
KEY_ALIASES = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}

# A window that goes while it is looked at is an error reply, not the end of this helper.
ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)(lambda display, error: 0)


def lanes(data, width):
    """The bytes as one integer, each byte in a lane of width bytes."""
    spread = bytearray(width * len(data))
    spread[0::width] = data
    return int.from_bytes(spread, "little")


def repeated(lane, count):
    return int.from_bytes(lane * count, "little")


ONES_TO_MASK = bytes([0xFF if value else 0 for value in range(256)])
NEGATED = bytes([(256 - value) & 0xFF for value in range(256)])


def absolute_differences(first, second):
    """Bytes of |a - b| for each pair of bytes: each pair's difference plus 256 in a lane
    of its own, so that no lane borrows from the next."""
    count = len(first)
    biased = lanes(first, 2) + repeated(b"\x00\x01", count) - lanes(second, 2)
    spread = biased.to_bytes(2 * count, "little")
    low, not_below = spread[0::2], spread[1::2]
    mask = int.from_bytes(not_below.translate(ONES_TO_MASK), "little")
    above = int.from_bytes(low, "little") & mask
    below = int.from_bytes(low.translate(NEGATED), "little") & ~mask
    return (above | below).to_bytes(count, "little")


def far_pixels(differences, fuzz_percent):
    """How many pixels the three channels' differences put farther than the fuzz: each
    difference squared (capped just above the limit) and the three summed in a 32-bit
    lane, to which the complement of the limit adds a carry into the lane's bit 23."""
    cap = int((fuzz_percent / 100.0 * 255.0) ** 2) + 1
    squares = [min(value * value, cap) for value in range(256)]
    square_bytes = [bytes((square >> shift) & 0xFF for square in squares) for shift in (0, 8, 16)]
    count = len(differences[0])
    total = 0
    for channel in differences:
        spread = bytearray(4 * count)
        for place, table in enumerate(square_bytes):
            spread[place::4] = channel.translate(table)
        total += int.from_bytes(spread, "little")
    carried = total + repeated(((1 << 23) - cap).to_bytes(4, "little"), count)
    return (carried & repeated((1 << 23).to_bytes(4, "little"), count)).bit_count()


class Client:
    def __init__(self):
        self.display = X.XOpenDisplay(None)
        if not self.display:
            sys.exit("xclient.py: no display")
        X.XSetErrorHandler(ERROR_HANDLER)
        self.root = X.XDefaultRootWindow(self.display)
        self.event_base, error_base = c_int(), c_int()
        if not DAMAGE.XDamageQueryExtension(self.display, byref(self.event_base), byref(error_base)):
            sys.exit("xclient.py: the display has no DAMAGE extension")
        self.event = ctypes.create_string_buffer(192)
        self.shots = {}
        self.atoms = {}

    # Windows

    def children(self, window):
        root, parent, children, count = c_ulong(), c_ulong(), POINTER(c_ulong)(), c_uint()
        if not X.XQueryTree(self.display, window, byref(root), byref(parent), byref(children), byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            X.XFree(children)
        return found

    def parent(self, window):
        root, parent, children, count = c_ulong(), c_ulong(), POINTER(c_ulong)(), c_uint()
        if not X.XQueryTree(self.display, window, byref(root), byref(parent), byref(children), byref(count)):
            return 0
        if children:
            X.XFree(children)
        return parent.value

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

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = X.XInternAtom(self.display, name.encode(), 0)
        return self.atoms[name]

    def property_bytes(self, window, name):
        kind, item_bits, items, left, data = c_ulong(), c_int(), c_ulong(), c_ulong(), c_void_p()
        if X.XGetWindowProperty(self.display, window, self.atom(name), 0, 1 << 16, 0, ANY_PROPERTY_TYPE,
                                byref(kind), byref(item_bits), byref(items), byref(left), byref(data)) != 0:
            return None
        if not data.value:
            return None
        try:
            if not kind.value:
                return None
            # 32-bit items come as longs
            size = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(c_long)}[item_bits.value]
            return ctypes.string_at(data.value, size * items.value), item_bits.value
        finally:
            X.XFree(data)

    def title(self, window):
        for name in ("_NET_WM_NAME", "WM_NAME"):
            found = self.property_bytes(window, name)
            if found and found[1] == 8:
                return found[0].decode("utf-8", "replace")
        return ""

    def first_titled(self, pattern):
        """The first window, in the order of a walk of the tree from the root (each window
        before its children, siblings from the bottom up), whose title matches."""
        expression = re.compile(pattern)
        pending = [self.root]
        while pending:
            window = pending.pop()
            if window != self.root and expression.search(self.title(window)):
                return window
            pending.extend(reversed(self.children(window)))
        return 0

    def focused(self, window):
        focus, revert = c_ulong(), c_int()
        X.XGetInputFocus(self.display, byref(focus), byref(revert))
        place = focus.value
        # 0 is no window, 1 the window under the pointer
        while place > 1 and place != self.root:
            if place == window:
                return True
            place = self.parent(place)
        return False

    def pid(self, window):
        found = self.property_bytes(window, "_NET_WM_PID")
        if not found or found[1] != 32:
            return None
        return int.from_bytes(found[0][:ctypes.sizeof(c_long)], sys.byteorder)

    # Pixels

    def pixels(self, box):
        """The channels (red, green, blue) of that part of the screen, a byte a pixel each."""
        x, y, width, height = box
        image = X.XGetImage(self.display, self.root, x, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            raise ValueError("no picture of the screen there")
        try:
            shape = image.contents
            if shape.bits_per_pixel != 32 or shape.byte_order != 0:
                raise ValueError(f"a screen of {shape.bits_per_pixel} bits per pixel, byte order {shape.byte_order}")
            rows = ctypes.string_at(shape.data, shape.bytes_per_line * height)
            data = b"".join(rows[row * shape.bytes_per_line:row * shape.bytes_per_line + 4 * width]
                            for row in range(height))
            offsets = [mask.bit_length() // 8 - 1 for mask in (shape.red_mask, shape.green_mask, shape.blue_mask)]
            return [data[offset::4] for offset in offsets]
        finally:
            X.XDestroyImage(image)

    def share(self, box, colour, fuzz):
        channels = self.pixels(box)
        differences = [channel.translate(bytes(abs(value - level) for value in range(256)))
                       for channel, level in zip(channels, colour)]
        return far_pixels(differences, fuzz) / max(1, len(channels[0]))

    def differs(self, name, fuzz, part=None):
        box, kept = self.shots[name]
        if part:
            x, y, width, height = part
            if x < box[0] or y < box[1] or x + width > box[0] + box[2] or y + height > box[1] + box[3]:
                raise ValueError(f"{part} is not inside the picture {name} of {box}")
            left = x - box[0]
            kept = [b"".join(channel[(row - box[1]) * box[2] + left:(row - box[1]) * box[2] + left + width]
                             for row in range(y, y + height)) for channel in kept]
            box = part
        now = self.pixels(box)
        differences = [absolute_differences(a, b) for a, b in zip(kept, now)]
        return far_pixels(differences, fuzz), len(now[0])

    def colours(self, box):
        red, green, blue = self.pixels(box)
        return len(set(zip(red, green, blue)))

    # Frames

    def drained(self):
        """Reads the events that came; the count of damage reports among them."""
        reports = 0
        while X.XPending(self.display):
            X.XNextEvent(self.display, self.event)
            if ctypes.cast(self.event, POINTER(c_int))[0] == self.event_base.value:
                reports += 1
        return reports

    def frames(self, window, count, seconds):
        """How many of count frames came within the seconds. A damage object of its own for
        each wait: one kept between waits was seen to stop reporting after a while."""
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
                    return seen
                DAMAGE.XDamageSubtract(self.display, damage, 0, 0)
                X.XSync(self.display, 0)
                continue  # what the sync read waits in the queue, not on the connection
            left = deadline - time.monotonic()
            if left <= 0:
                return seen
            select.select([connection], [], [], left)

    # Input

    def keycode(self, name):
        keysym = X.XStringToKeysym(KEY_ALIASES.get(name, name).encode())
        code = X.XKeysymToKeycode(self.display, keysym) if keysym else 0
        if not code:
            raise ValueError(f"no key '{name}'")
        return code

    def key(self, chord, press=True, release=True):
        codes = [self.keycode(name) for name in chord.split("+")]
        if press:
            for code in codes:
                XTEST.XTestFakeKeyEvent(self.display, code, 1, 0)
        if release:
            for code in reversed(codes):
                XTEST.XTestFakeKeyEvent(self.display, code, 0, 0)

    def move(self, x, y):
        XTEST.XTestFakeMotionEvent(self.display, -1, x, y, 0)

    def button(self, button, press):
        XTEST.XTestFakeButtonEvent(self.display, button, 1 if press else 0, 0)

    def pause(self, milliseconds):
        X.XSync(self.display, 0)
        time.sleep(milliseconds / 1000.0)

    def drag(self, button, x0, y0, x1, y1, moves, milliseconds):
        self.move(x0, y0)
        self.button(button, True)
        for step in range(1, moves + 1):
            self.move(x0 + (x1 - x0) * step // moves, y0 + (y1 - y0) * step // moves)
            self.pause(milliseconds)
        self.button(button, False)

    def answer(self, words):
        verb, arguments = words[0], words[1:]
        numbers = lambda: [int(value) for value in arguments]
        if verb == "frames":
            x, y, width, height, count = (int(value) for value in arguments[:5])
            window = self.window_covering((x, y, width, height))
            if not window:
                return "no window"
            seen = self.frames(window, count, float(arguments[5]))
            return "ok" if seen >= count else f"seen {seen}"
        if verb == "share":
            x, y, width, height, red, green, blue = (int(value) for value in arguments[:7])
            return f"{self.share((x, y, width, height), (red, green, blue), float(arguments[7])):.6f}"
        if verb == "shot":
            box = tuple(int(value) for value in arguments[1:5])
            self.shots[arguments[0]] = (box, self.pixels(box))
            return "ok"
        if verb == "differs":
            part = tuple(int(value) for value in arguments[2:6]) or None
            return "%d %d" % self.differs(arguments[0], float(arguments[1]), part)
        if verb == "colours":
            return str(self.colours(tuple(int(value) for value in arguments[:4])))
        if verb == "window":
            return str(self.first_titled(" ".join(arguments)) or "none")
        if verb == "title":
            return self.title(int(arguments[0], 0)).replace("\n", " ")
        if verb == "focused":
            return "yes" if self.focused(int(arguments[0], 0)) else "no"
        if verb == "pid":
            return str(self.pid(int(arguments[0], 0)) or "none")
        if verb == "click":
            x, y, *button = numbers()
            self.move(x, y)
            self.button(button[0] if button else 1, True)
            self.button(button[0] if button else 1, False)
        elif verb == "move":
            self.move(*numbers())
        elif verb in ("down", "up"):
            self.button(numbers()[0], verb == "down")
        elif verb == "drag":
            self.drag(*numbers())
        elif verb == "buttons":
            button, count, milliseconds = numbers()
            for click in range(count):
                if click:
                    self.pause(milliseconds)
                self.button(button, True)
                self.button(button, False)
        elif verb == "key":
            for chord in arguments:
                self.key(chord)
        elif verb in ("keydown", "keyup"):
            self.key(arguments[0], press=verb == "keydown", release=verb == "keyup")
        else:
            return f"bad request: {' '.join(words)}"
        X.XSync(self.display, 0)
        return "ok"


def main():
    client = Client()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            reply = client.answer(words)
        except (ValueError, IndexError, KeyError, TypeError) as problem:
            reply = f"bad request: {line.strip()} ({problem})"
        print(reply, flush=True)


if __name__ == "__main__":
    main()
