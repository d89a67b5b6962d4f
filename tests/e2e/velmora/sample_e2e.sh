#!/usr/bin/env bash
# Starts the editor or the viewer (the same sources) on a sample project in a
# private Xvfb display, from a copy of the run folder (the program rewrites its
# settings at exit): the screenshot must show geometry in the client area, and
# Escape must end it with exit code 0.
# Arguments: program, run folder, sample file, work folder, window title.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
run_dir=$2
sample=$3
work=$4
title=$5
name=$(basename "$program")
rm -rf "$work"
mkdir -p "$work/run"
cp -r "$run_dir/FX" "$work/run/"
# A window that fits the screen, with a black background.
cat >"$work/run/appconfig.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<AppConfig>
    <AppLanguage value="EN" />
    <WindowWidth value="900" />
    <WindowHeight value="600" />
    <WindowPosX value="50" />
    <WindowPosY value="50" />
    <ProjectionType value="Perspective" />
    <BackGroundColour value="0" />
</AppConfig>
XML

source "$here/../win/xvfb_common.sh"

cd "$work/run"
timeout 90 "$program" "$sample" >"$work/$name.log" 2>&1 &
demo_pid=$!

window_up() { xdotool search --name "$title" >/dev/null; }
wait_for 30 window_up || { cat "$work/$name.log"; fail "the main window did not come up"; }
# Loading and the first frames.
sleep 4
kill -0 "$demo_pid" 2>/dev/null || { cat "$work/$name.log"; fail "$name ended early"; }
shot sample

# Share of lit pixels inside the client area (below the menu bar), on the black background.
lit=$(convert "$work/sample.png" -crop 800x480+100+130 +repage -colorspace gray -threshold 8% \
        -format "%[fx:mean]" info:)
echo "lit share of the client area: $lit"
awk -v v="$lit" 'BEGIN { exit !(v > 0.02) }' || fail "no geometry on the screenshot (lit share $lit)"

# Escape closes the program like Exit.
xdotool mousemove 450 350
sleep 0.2
xdotool key Escape
for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2>/dev/null && fail "$name did not end after Escape"
status=0
wait "$demo_pid" || status=$?
demo_pid=
[ "$status" -eq 0 ] || { cat "$work/$name.log"; fail "$name ended with $status"; }
echo "PASS"
