#!/usr/bin/env bash
# Starts the editor or the viewer (the same sources) on a sample project in a
# private Xvfb display, from a copy of the run folder (the program rewrites its
# settings at exit): the screenshot must show geometry in the client area, and
# Escape must end it with exit code 0.
# Arguments: program, run folder, sample file, work folder, window title.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
title=$5
name=$(basename "$program")
fresh_run_folder "$work" "$run_dir" FX
# A window that fits the screen, with a black background.
write_appconfig "$work/run/appconfig.xml" 900 600

source "$here/../support/xvfb.sh"

cd "$work/run"
log="$work/$name.log"
start_program "$log" "$program" "$sample"
expect_main_window "$title" "$name" "$log"
# The client area lies below the menu bar.
expect_geometry_shows sample 800x480+100+130

# Escape closes the program like Exit.
xdotool mousemove 450 350
sleep 0.2
xdotool key Escape
expect_clean_end "$name" Escape "$log"
echo "PASS"
