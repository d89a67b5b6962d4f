#!/usr/bin/env bash
# Runs the demo in Xvfb with the GPU device made on its window: the client area
# shows the device's clear colour, and File > Exit ends the program cleanly
# (the device outlives the window).
set -euo pipefail
source "$(dirname "$0")/menu_demo.sh" "$@" --device

wait_for 10 shows_colour "$(centre_x client area)" "$(centre_y client area)" 255 128 0 || true
shot frame
for point in "$(centre_x client area) $(centre_y client area)" \
             "$(( $(field client area 3) + 2 )) $(( $(field client area 4) + 2 ))"; do
  read -r x y <<<"$point"
  IFS=, read -r r g b <<<"$(pixel frame "$x" "$y")"
  [ "$r" -ge 250 ] && [ "$g" -ge 120 ] && [ "$g" -le 135 ] && [ "$b" -le 5 ] || fail "pixel $x,$y is $r,$g,$b"
done

choose_exit
echo "PASS"
