#!/usr/bin/env bash
# Runs the menu demo in Xvfb without a window manager: after a message box chosen
# from the menu closes, the window is active again (WM_ACTIVATE arrives without a
# click); a command that replaces the menu and shows a box leaves the new menu
# working, and the program ends cleanly.
set -euo pipefail
source "$(dirname "$0")/menu_demo.sh" "$@"

input_has() { grep -qx "$1" "$work/input.txt"; }
commands_have() { grep -qx "$1" "$work/commands.txt"; }
# True when "activate 1" follows the last "box closed".
active_after_box() { awk '$0 == "box closed" { seen = 1; ok = 0 } seen && $0 == "activate 1" { ok = 1 } END { exit !ok }' "$work/input.txt"; }
boxes_closed() { [ "$(grep -cx 'box closed' "$work/input.txt")" -ge "$1" ]; }

# choose <item>: File > item with the mouse.
choose() {
  click_at "$(centre_x bar File)" "$(centre_y bar File)"
  wait_for 10 layout_has "^item $1 " || fail "File menu did not open for $1"
  sleep 0.3
  click_at "$(centre_x item "$1")" "$(centre_y item "$1")"
}
# answer_box <count>: the box gets the keyboard and Return closes it, the count-th box so far.
answer_box() {
  local box
  wait_for 10 xdotool search --name '^Demo box$' || fail "no box showed"
  box=$(xdotool search --name '^Demo box$' | head -n1)
  sleep 0.3
  xdotool windowfocus --sync "$box"
  xdotool key Return
  wait_for 10 boxes_closed "$1" || fail "the box did not close"
}

client_x=$(field client area 3); client_y=$(field client area 4)
click_at $((client_x + 100)) $((client_y + 60))
wait_for 10 input_has "activate 1" || fail "the window never became active: $(tr '\n' ' ' <"$work/input.txt")"

choose Show_box
answer_box 1
wait_for 10 active_after_box || fail "the window stayed inactive after the box: $(tr '\n' ' ' <"$work/input.txt")"

choose Switch_menu
answer_box 2
wait_for 10 active_after_box || fail "the window stayed inactive after the second box"
sleep 0.3
choose Switched
wait_for 10 commands_have 40005 || fail "the replaced menu does not work: $(tr '\n' ' ' <"$work/commands.txt")"

sleep 0.3
choose_exit
echo "PASS"
