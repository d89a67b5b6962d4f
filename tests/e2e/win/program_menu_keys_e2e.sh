#!/usr/bin/env bash
# After a menu of a program's bar closes, the keys go to the view, and a click into the view
# that has them leaves them there. A menu opened with a click and closed with Escape, then
# one Escape ends the program with exit code 0; the same once a command was chosen with the
# mouse after a menu had been closed with Escape. In the editor, after a menu closed with
# Escape, Space held while the mouse moves ends the polyline of Draw Lines: the segment of
# the two vertices clicked next does not go on from it (the saved projects show the segments).
# Arguments: program, run folder, sample file, work folder, kind (editor, viewer or legacy).
source "$(dirname "$0")/../support/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
kind=$5
case $kind in
  editor | viewer) fresh_run_folder "$work" "$run_dir" FX ;;
  legacy) fresh_run_folder "$work" "$run_dir" Pentaro.fx Pentaro107.xpm ;;
  *) echo "unknown kind '$kind'" >&2; exit 2 ;;
esac
display_limit=290
program_limit=200
source "$(dirname "$0")/../support/tour.sh"
case $kind in
  editor | viewer) write_appconfig "$work/run/appconfig.xml" 640 480; command_path=(Edit Reset_Camera) ;;
  legacy) write_config_cfg "$work/run/config.cfg" 640 480; command_path=(Setup Antialiased) ;;
esac
[ "$kind" != editor ] || command_path=(Tools Draw_Lines)

# close_with_escape <bar menu>: opened with a click, closed with Escape; the keys go back to
# the view. A focus change that the window system sends late can close a menu before the
# program has given it the keys, so it is opened up to three times.
close_with_escape() {
  steps=$((steps + 1))
  echo "step $steps: $1 opened with a click and closed with Escape"
  local try
  for try in 1 2 3; do
    click_ui bar "$1"
    wait_for 10 ui_has focus menu && break
    close_popups
    [ "$try" -lt 3 ] || fail_with_log "$log" "the menu '$1' did not take the keys: $(grep '^focus' "$layout")"
  done
  close_popups
  expect_view_keys "'$1' was closed with Escape"
}

# expect_view_keys <after what>: the view has the keys.
expect_view_keys() {
  wait_for 10 ui_has focus client || fail_with_log "$log" "the view did not get the keys back after $1: $(grep '^focus' "$layout")"
}

# escape_ends <after what>: one Escape ends the program with exit code 0.
escape_ends() {
  xdotool key Escape
  finish "one Escape after $1"
}

# save_lines <file>: File > Save into the file; $segments is the count of its LIN record and
# starts[i], ends[i] the two points of segment i (from 0), each "x,y,z".
save_lines() {
  answer "path $1"
  choose File Save
  wait_for 20 test -s "$1" || fail_with_log "$log" "no file $1 (step $steps)"
  local head data=() line x0 y0 z0 x1 y1 z1
  head=$(grep '^"Torvek","LIN"' "$1") || fail "$1 holds no LIN record (step $steps)"
  IFS=, read -r _ _ _ _ segments _ <<<"$head"
  mapfile -t data < <(grep -A $((3 + segments)) '^"Torvek","LIN"' "$1" | tail -n "$segments" | tr -d '\r')
  starts=() ends=()
  for line in "${data[@]}"; do
    IFS=, read -r x0 y0 z0 x1 y1 z1 <<<"$line"
    starts+=("$x0,$y0,$z0")
    ends+=("$x1,$y1,$z1")
  done
}

click_at() {
  local x y
  read -r x y <<<"$(client_point "$1" "$2")"
  click_xy "$x" "$y"
}

cd "$work/run"

tour_start "$work/escape.log" "$program" "$sample"
expect_draws
click_at 50 50
expect_view_keys "a click into the view"
for click in 2 3; do
  click_at 50 50
  # the click is handled before the frames after it are drawn
  wait_frames 3
  ui_has focus client || fail_with_log "$log" "click $click into the view took the keys from it: $(grep '^focus' "$layout")"
done
close_with_escape File
escape_ends "a menu closed with Escape"

tour_start "$work/command.log" "$program" "$sample"
expect_draws
close_with_escape File
choose "${command_path[@]}"
expect_view_keys "${command_path[*]} chosen with the mouse"
if [ "$kind" = editor ]; then
  # Three vertices: two segments.
  for spot in "40 45" "50 50" "60 55"; do click_at $spot; done
  save_lines "$work/three.KVX"
  [ "$segments" = 2 ] || fail "three clicked vertices drew $segments segments, not 2"
  [ "${starts[1]}" = "${ends[0]}" ] || fail "the second segment does not go on from the first: ${starts[*]} / ${ends[*]}"
  close_with_escape Tools
  read -r x y <<<"$(client_point 70 70)"
  # The window system hands the view its focus after the menu closed: frames drawn since
  # then show the program past it. Space stays held until the moves are drawn.
  wait_frames 3
  xdotool keydown space mousemove "$x" "$y"
  wait_frames 2
  xdotool mousemove $((x + 4)) $((y + 4))
  wait_frames 2
  xdotool keyup space
  for spot in "45 60" "55 40"; do click_at $spot; done
  save_lines "$work/five.KVX"
  [ "$segments" = 3 ] || fail "after Space, two more vertices made $segments segments in all, not 3"
  [ "${starts[2]}" != "${ends[1]}" ] || fail "the segment after Space goes on from the polyline before it: Space did not end it"
  expect_view_keys "File > Save"
fi
escape_ends "a command chosen with the mouse"
echo "PASS"
