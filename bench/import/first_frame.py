#!/usr/bin/env python3
"""Time from a program's start to its first frame that shows something, and its peak memory.

  first_frame.py X Y W H R,G,B PROGRAM [ARGUMENTS...]

Starts the program on the display of the environment and waits until its view (the
window that covers exactly X Y W H of the screen) is drawn with the background colour
R,G,B (0 to 255) in at least half of its pixels and something else in at least 2
percent of them (looked at on a grid of every 4th pixel; a pixel is the background's
within 8 in each channel): the program has cleared its view and drawn into it, where a
window it has not drawn yet holds no background. It looks at the view each time the X
DAMAGE extension reports it drawn, and once when it first finds the view. Prints
  seconds <from the start to that report>
  peak_kb <the program's peak resident size until then (VmHWM)>
then ends the program. Exit status 1 when the program ends first or nothing shows
within the limit (FIRST_FRAME_LIMIT seconds, default 900).
"""
import ctypes
import os
import select
import signal
import subprocess
import sys
import time
from ctypes import POINTER, c_int, c_ulong, c_void_p

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support"))
from frames import DAMAGE, REPORT_NON_EMPTY, X, Counter  # noqa: E402


class XImage(ctypes.Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int), ("data", c_void_p),
                ("byte_order", c_int), ("bitmap_unit", c_int), ("bitmap_bit_order", c_int), ("bitmap_pad", c_int),
                ("depth", c_int), ("bytes_per_line", c_int), ("bits_per_pixel", c_int)]


X.XGetImage.restype = POINTER(XImage)
X.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, ctypes.c_uint, ctypes.c_uint, c_ulong, c_int]
X.XDestroyImage.argtypes = [POINTER(XImage)]
Z_PIXMAP = 2
DRAWN_SHARE = 0.02
BACKGROUND_SHARE = 0.5
STEP = 4
TOLERANCE = 8


def shows_something(counter, window, width, height, background):
    image = X.XGetImage(counter.display, window, 0, 0, width, height, 0xFFFFFFFF, Z_PIXMAP)
    if not image:
        return False
    try:
        if image.contents.bits_per_pixel != 32:
            sys.exit("first_frame.py: a view of 32-bit pixels is needed")
        pitch = image.contents.bytes_per_line
        pixels = ctypes.string_at(image.contents.data, pitch * height)
    finally:
        X.XDestroyImage(image)
    looked = differ = 0
    for y in range(0, height, STEP):
        row = pixels[y * pitch:y * pitch + width * 4:4 * STEP]  # blue of every STEP-th pixel
        greens = pixels[y * pitch + 1:y * pitch + width * 4:4 * STEP]
        reds = pixels[y * pitch + 2:y * pitch + width * 4:4 * STEP]
        for b, g, r in zip(row, greens, reds):
            looked += 1
            differ += (abs(r - background[0]) > TOLERANCE or abs(g - background[1]) > TOLERANCE
                       or abs(b - background[2]) > TOLERANCE)
    return differ >= DRAWN_SHARE * looked and looked - differ >= BACKGROUND_SHARE * looked


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    box = tuple(int(v) for v in sys.argv[1:5])
    background = tuple(int(v) for v in sys.argv[5].split(","))
    limit = float(os.environ.get("FIRST_FRAME_LIMIT", "900"))
    counter = Counter()
    start = time.monotonic()
    program = subprocess.Popen(sys.argv[6:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = 0
        while not window:
            if program.poll() is not None or time.monotonic() - start > limit:
                sys.exit("first_frame.py: the program ended or showed no view")
            window = counter.window_covering(box)
            if not window:
                select.select([], [], [], 0.02)
        damage = DAMAGE.XDamageCreate(counter.display, window, REPORT_NON_EMPTY)
        X.XSync(counter.display, 0)
        connection = X.XConnectionNumber(counter.display)
        seen = time.monotonic()
        while not shows_something(counter, window, box[2], box[3], background):
            DAMAGE.XDamageSubtract(counter.display, damage, 0, 0)
            X.XSync(counter.display, 0)
            while not counter.drained():
                if program.poll() is not None or time.monotonic() - start > limit:
                    sys.exit("first_frame.py: the program ended or showed nothing")
                select.select([connection], [], [], 0.5)
            seen = time.monotonic()
        print(f"seconds {seen - start:.3f}")
        print(f"peak_kb {peak_kb(program.pid)}", flush=True)
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGKILL)
        program.wait()


if __name__ == "__main__":
    main()
