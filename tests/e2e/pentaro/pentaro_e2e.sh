#!/usr/bin/env bash
# Starts Pentaro on a sample project in a private Xvfb display, from a copy of
# the run folder (the program rewrites "config.cfg" at exit): the screenshot must
# show geometry in the client area, Escape must end it with exit code 0, and the
# settings file must then hold the window's place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
run_dir=$2
sample=$3
work=$4
rm -rf "$work"
mkdir -p "$work/run"
cp "$run_dir/Pentaro.fx" "$run_dir/Pentaro107.xpm" "$work/run/"
# English, a window that fits the screen, a black background.
printf '# e2e\r\ncolor_r : 0\r\ncolor_g : 0\r\ncolor_b : 0\r\nwidth : 900\r\nheight : 600\r\nposx : 50\r\nposy : 50\r\nidioma : 2\r\n' \
  >"$work/run/config.cfg"

source "$here/../win/xvfb_common.sh"

cd "$work/run"
timeout 90 "$program" "$sample" >"$work/pentaro.log" 2>&1 &
demo_pid=$!

window_up() { xdotool search --name "^Pentaro$" >/dev/null; }
wait_for 30 window_up || { cat "$work/pentaro.log"; fail "the main window did not come up"; }
# Loading and the first frames.
sleep 4
kill -0 "$demo_pid" 2>/dev/null || { cat "$work/pentaro.log"; fail "pentaro ended early"; }
shot sample

# Share of lit pixels inside the client area (below the menu bar), on the black background.
lit=$(convert "$work/sample.png" -crop 800x450+100+150 +repage -colorspace gray -threshold 8% \
        -format "%[fx:mean]" info:)
echo "lit share of the client area: $lit"
awk -v v="$lit" 'BEGIN { exit !(v > 0.02) }' || fail "no geometry on the screenshot (lit share $lit)"

# Alt+Enter goes full screen (without a window manager the frame keeps its size);
# the first Escape then only returns to the window.
xdotool mousemove 450 350
sleep 0.2
xdotool key alt+Return
sleep 0.5
xdotool key Escape
sleep 1
kill -0 "$demo_pid" 2>/dev/null || { cat "$work/pentaro.log"; fail "the first Escape in full screen ended pentaro"; }

# The second Escape ends the program.
xdotool key Escape
for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2>/dev/null && fail "pentaro did not end after Escape"
status=0
wait "$demo_pid" || status=$?
demo_pid=
[ "$status" -eq 0 ] || { cat "$work/pentaro.log"; fail "pentaro ended with $status"; }
grep -q '^# e2e' config.cfg || fail "config.cfg lost its comment line"
grep -q '^idioma : 2' config.cfg || fail "config.cfg lost the language"
grep -qE '^width : [0-9]+' config.cfg || fail "config.cfg has no width"
echo "PASS"
