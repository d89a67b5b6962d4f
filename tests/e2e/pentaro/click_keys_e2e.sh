#!/usr/bin/env bash
# A click into Pentaro's view gives the view the keys sent after it, also when the
# program reads them late. A menu is opened by a click and closed by Escape; with the
# program stopped, the view is clicked and Escape pressed, then the program goes on:
# that Escape must end it.
# Arguments: program, run folder, sample file, work folder.
source "$(dirname "$0")/../support/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
fresh_run_folder "$work" "$run_dir" Pentaro.fx Pentaro107.xpm
source "$(dirname "$0")/../support/tour.sh"
write_config_cfg "$work/run/config.cfg" 640 480

cd "$work/run"
tour_start "$work/pentaro.log" "$program" "$sample"
expect_draws
# The layout tells where the keys go: to the menu while it is open. A focus change
# that the window system sends late can move them back before the program sees the
# menu's, so the menu is opened up to three times.
for try in 1 2 3; do
  click_ui bar Setup
  wait_for 10 ui_has item Antialiased Setup || fail_with_log "$log" "the Setup menu did not open"
  if wait_for 10 ui_has focus menu; then
    close_popups
    break
  fi
  close_popups
  [ "$try" -lt 3 ] || fail_with_log "$log" "the keys did not go to the menu: $(grep focus "$layout")"
done
read -r x y <<<"$(client_point 50 50)"
xdotool mousemove "$x" "$y"
# the program itself, below the time limit's process
viewer_pid=$(pgrep -P "$demo_pid") || fail "no program process below $demo_pid"
kill -STOP "$viewer_pid"
xdotool click 1 key Escape
kill -CONT "$viewer_pid"
expect_clean_end pentaro "a click into the view and Escape" "$log"
sanitizer_clean
echo "PASS"
