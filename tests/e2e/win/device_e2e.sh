#!/usr/bin/env bash
# Runs the demo in Xvfb with the GPU device made on its window: the client area
# shows the device's clear colour, and File > Exit ends the program cleanly
# (the device outlives the window).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
demo=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

source "$here/xvfb_common.sh"

timeout 90 "$demo" "$work" --device >"$work/demo.log" 2>&1 &
demo_pid=$!

layout_has() { grep -q "$1" "$work/layout.txt"; }
field() { awk -v t="$1" -v n="$2" -v c="$3" '$1 == t && $2 == n { print $c; exit }' "$work/layout.txt"; }
centre_x() { echo $(( $(field "$1" "$2" 3) + $(field "$1" "$2" 5) / 2 )); }
centre_y() { echo $(( $(field "$1" "$2" 4) + $(field "$1" "$2" 6) / 2 )); }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }

wait_for 20 layout_has "^bar File" || { cat "$work/demo.log" "$work/error.txt" 2>/dev/null; fail "demo window did not come up"; }
sleep 0.5
shot frame
for point in "$(centre_x client area) $(centre_y client area)" \
             "$(( $(field client area 3) + 2 )) $(( $(field client area 4) + 2 ))"; do
  read -r x y <<<"$point"
  IFS=, read -r r g b <<<"$(pixel frame "$x" "$y")"
  [ "$r" -ge 250 ] && [ "$g" -ge 120 ] && [ "$g" -le 135 ] && [ "$b" -le 5 ] || fail "pixel $x,$y is $r,$g,$b"
done

click_at "$(centre_x bar File)" "$(centre_y bar File)"
wait_for 10 layout_has "^item Exit" || fail "File menu did not open"
sleep 0.3
click_at "$(centre_x item Exit)" "$(centre_y item Exit)"
for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2>/dev/null && fail "demo did not end after Exit"
status=0
wait "$demo_pid" || status=$?
demo_pid=
[ "$status" -eq 0 ] || { cat "$work/demo.log"; fail "demo ended with $status"; }
echo "PASS"
