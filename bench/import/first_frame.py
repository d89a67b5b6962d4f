#!/usr/bin/env python3
"""Time from a program's start to its first frame that shows something, and its peak memory.

  first_frame.py X Y W H R,G,B PROGRAM [ARGUMENTS...]

Starts the program on the display of the environment and waits until its view (the
window that covers exactly X Y W H of the screen) is drawn with the background colour
R,G,B (0 to 255) in at least half of its pixels and something else in at least
FIRST_FRAME_DRAWN percent of them (default 2; looked at on a grid of every 4th pixel; a
pixel is the background's within 8 in each channel): the program has cleared its view
and drawn into it, where a window it has not drawn yet holds no background. It looks at
the view each time the X DAMAGE extension reports it drawn, and once when it first finds
the view. Prints
  seconds <from the start to that report>
  peak_kb <the program's peak resident size until then (VmHWM)>
  resident_kb <its resident size then (VmRSS)>
  drawn_percent <the share of the view's pixels that are not the background>
then ends the program; FIRST_FRAME_IMAGE names a PPM file to keep that frame in. Exit
status 1 when the program ends first or nothing shows within the limit
(FIRST_FRAME_LIMIT seconds, default 900).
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
BACKGROUND_SHARE = 0.5
STEP = 4
TOLERANCE = 8


def view_pixels(counter, window, width, height):
    """The view's pixels, 4 bytes each (blue, green, red, unused), row after row; None when unreadable."""
    image = X.XGetImage(counter.display, window, 0, 0, width, height, 0xFFFFFFFF, Z_PIXMAP)
    if not image:
        return None
    try:
        if image.contents.bits_per_pixel != 32:
            sys.exit("first_frame.py: a view of 32-bit pixels is needed")
        pitch = image.contents.bytes_per_line
        rows = ctypes.string_at(image.contents.data, pitch * height)
    finally:
        X.XDestroyImage(image)
    return b"".join(rows[y * pitch:y * pitch + width * 4] for y in range(height))


def drawn_share(pixels, width, height, background):
    """The share of the looked-at pixels that are not the background."""
    looked = differ = 0
    for y in range(0, height, STEP):
        row = pixels[y * width * 4:(y + 1) * width * 4]
        for b, g, r in zip(row[0::4 * STEP], row[1::4 * STEP], row[2::4 * STEP]):
            looked += 1
            differ += (abs(r - background[0]) > TOLERANCE or abs(g - background[1]) > TOLERANCE
                       or abs(b - background[2]) > TOLERANCE)
    return differ / looked


def write_ppm(path, pixels, width, height):
    with open(path, "wb") as ppm:
        ppm.write(b"P6 %d %d 255\n" % (width, height))
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        ppm.write(rgb)


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def main():
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    box = tuple(int(v) for v in sys.argv[1:5])
    background = tuple(int(v) for v in sys.argv[5].split(","))
    limit = float(os.environ.get("FIRST_FRAME_LIMIT", "900"))
    drawn_at_least = float(os.environ.get("FIRST_FRAME_DRAWN", "2")) / 100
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
        while True:
            pixels = view_pixels(counter, window, box[2], box[3])
            share = drawn_share(pixels, box[2], box[3], background) if pixels else 0.0
            if share >= drawn_at_least and 1 - share >= BACKGROUND_SHARE:
                break
            DAMAGE.XDamageSubtract(counter.display, damage, 0, 0)
            X.XSync(counter.display, 0)
            while not counter.drained():
                if program.poll() is not None or time.monotonic() - start > limit:
                    sys.exit("first_frame.py: the program ended or showed nothing")
                select.select([connection], [], [], 0.5)
            seen = time.monotonic()
        print(f"seconds {seen - start:.3f}")
        print(f"peak_kb {status_kb(program.pid, 'VmHWM')}")
        print(f"resident_kb {status_kb(program.pid, 'VmRSS')}")
        print(f"drawn_percent {100 * share:.1f}", flush=True)
        if os.environ.get("FIRST_FRAME_IMAGE"):
            write_ppm(os.environ["FIRST_FRAME_IMAGE"], pixels, box[2], box[3])
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGKILL)
        program.wait()


if __name__ == "__main__":
    main()
