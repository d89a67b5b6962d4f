#!/usr/bin/env python3
"""Regions of a screenshot by colour, for the end-to-end pixel checks.

  shot_regions.py quadrants <image> <W>x<H>+<X>+<Y>
      Red-dominant pixels of the crop: their box (x y w h, screen pixels) and the
      share of red pixels in each quarter of the box: top left, top right,
      bottom left, bottom right.
  shot_regions.py white <image> <W>x<H>+<X>+<Y>
      The box of near-white pixels (text in the complement of a black background).
  shot_regions.py faces <image> <W>x<H>+<X>+<Y>
      For the pixels where red, green or blue dominates, the median of that channel
      less the mean of the two others: what base colour x (ambient + diffuse) gave,
      without the grey specular highlight. Prints "red green blue" medians.
"""
import re
import statistics
import subprocess
import sys


def load(image, crop):
    match = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", crop)
    if not match:
        sys.exit(f"bad crop {crop}")
    w, h, x0, y0 = (int(v) for v in match.groups())
    data = subprocess.run(["convert", image, "-crop", crop, "+repage", "-depth", "8", "rgb:-"],
                          check=True, capture_output=True).stdout
    if len(data) != w * h * 3:
        sys.exit(f"crop {crop} is outside {image}")
    return w, h, x0, y0, data


def pixels(w, h, data):
    for y in range(h):
        row = y * w * 3
        for x in range(w):
            i = row + x * 3
            yield x, y, data[i], data[i + 1], data[i + 2]


def box(points):
    if not points:
        return None
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def red(r, g, b):
    return r > 40 and g * 3 < r and b * 3 < r


def quadrants(image, crop):
    w, h, x0, y0, data = load(image, crop)
    points = [(x, y) for x, y, r, g, b in pixels(w, h, data) if red(r, g, b)]
    found = box(points)
    if found is None:
        print("none")
        return
    bx, by, bw, bh = found
    half_w, half_h = bw / 2, bh / 2
    counts = [0, 0, 0, 0]
    for x, y in points:
        counts[(1 if x - bx >= half_w else 0) + (2 if y - by >= half_h else 0)] += 1
    area = half_w * half_h
    shares = " ".join(f"{c / area:.3f}" for c in counts)
    print(f"{bx + x0} {by + y0} {bw} {bh} {shares}")


def white(image, crop):
    w, h, x0, y0, data = load(image, crop)
    found = box([(x, y) for x, y, r, g, b in pixels(w, h, data) if min(r, g, b) > 150 and max(r, g, b) - min(r, g, b) < 60])
    if found is None:
        print("none")
        return
    bx, by, bw, bh = found
    print(f"{bx + x0} {by + y0} {bw} {bh}")


def faces(image, crop):
    w, h, _, _, data = load(image, crop)
    values = ([], [], [])
    for _, _, r, g, b in pixels(w, h, data):
        channels = (r, g, b)
        top = max(channels)
        strongest = channels.index(top)
        others = [c for i, c in enumerate(channels) if i != strongest]
        if top > 60 and top - max(others) > 40:
            values[strongest].append(top - sum(others) / 2)
    print(" ".join(f"{statistics.median(v):.1f}" if len(v) > 200 else "none" for v in values))


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("quadrants", "white", "faces"):
        sys.exit(__doc__)
    {"quadrants": quadrants, "white": white, "faces": faces}[sys.argv[1]](sys.argv[2], sys.argv[3])
