#!/usr/bin/env bash
# Starts Pentaro on a sample project in a private Xvfb display, from a copy of
# the run folder (the program rewrites "config.cfg" at exit): the screenshot must
# show geometry in the client area, Escape must end it with exit code 0, and the
# settings file must then hold the window's place.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
fresh_run_folder "$work" "$run_dir" Pentaro.fx Pentaro107.xpm
# English, a window that fits the screen, a black background.
write_config_cfg "$work/run/config.cfg" 900 600

source "$here/../support/xvfb.sh"

cd "$work/run"
log="$work/pentaro.log"
start_program "$log" "$program" "$sample"
expect_main_window "^Pentaro$" pentaro "$log"
# The client area lies below the menu bar.
expect_geometry_shows sample 800x450+100+150

# Alt+Enter goes full screen (without a window manager the frame keeps its size);
# the first Escape then only returns to the window.
xdotool mousemove 450 350
sleep 0.2
xdotool key alt+Return
sleep 0.5
xdotool key Escape
sleep 1
kill -0 "$demo_pid" 2>/dev/null || fail_with_log "$log" "the first Escape in full screen ended pentaro"

# The second Escape ends the program.
xdotool key Escape
expect_clean_end pentaro Escape "$log"
grep -q '^# e2e' config.cfg || fail "config.cfg lost its comment line"
grep -q '^idioma : 2' config.cfg || fail "config.cfg lost the language"
grep -qE '^width : [0-9]+' config.cfg || fail "config.cfg has no width"
echo "PASS"
