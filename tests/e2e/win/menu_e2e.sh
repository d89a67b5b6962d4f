#!/usr/bin/env bash
# Runs the menu demo in Xvfb: the GL client area shows its clear colour, a check
# mark appears after "Check me" is chosen, chosen items (also one in a
# sub-menu, with a number above 16 bits) reach the program as commands, and
# keys and buttons reach it as messages.
set -euo pipefail
source "$(dirname "$0")/menu_demo.sh" "$@"

commands_have() { grep -qx "$1" "$work/commands.txt"; }
# crop <shot> <x> <y> <w> <h> <out>
crop() { convert "$work/$1.png" -crop "$4x$5+$2+$3" +repage "$work/$6.png"; }

# The GL client area shows the clear colour (0, 128, 255), give or take rounding.
cx=$(centre_x client area); cy=$(centre_y client area)
wait_for 10 shows_colour "$cx" "$cy" 0 128 255 || true
shot start
rgb=$(pixel start "$cx" "$cy")
IFS=, read -r r g b <<<"$rgb"
[ "$r" -le 5 ] && [ "$g" -ge 120 ] && [ "$g" -le 135 ] && [ "$b" -ge 250 ] || fail "client area shows $rgb"

# Open File and take the "Check me" row unchecked.
click_at "$(centre_x bar File)" "$(centre_y bar File)"
wait_for 10 layout_has "^item Check_me" || fail "File menu did not open"
read -r ix iy iw ih <<<"$(field item Check_me 3) $(field item Check_me 4) $(field item Check_me 5) $(field item Check_me 6)"
# the row is drawn once it shows the colours of a text
row_drawn() { ask colours "$ix" "$iy" "$iw" "$ih"; [ "$reply" -ge 3 ]; }
wait_for 10 row_drawn || true
ask shot row "$ix" "$iy" "$iw" "$ih"
shot unchecked
crop unchecked "$ix" "$iy" "$iw" "$ih" row_unchecked
crop start "$ix" "$iy" "$iw" "$ih" row_closed
colours=$(convert "$work/row_unchecked.png" -format %k info:)
[ "$colours" -ge 3 ] || fail "the menu row shows no text ($colours colours)"
closed_diff=$(compare -metric AE "$work/row_closed.png" "$work/row_unchecked.png" null: 2>&1 || true)
[ "${closed_diff%% *}" -gt 50 ] || fail "the open menu looks like the closed window ($closed_diff)"

click_at $((ix + iw / 2)) $((iy + ih / 2))
wait_for 10 commands_have 40001 || fail "command 40001 did not arrive"

# Open File again: the row now carries a check mark.
sleep 0.3
click_at "$(centre_x bar File)" "$(centre_y bar File)"
wait_for 10 layout_has "^item Check_me" || fail "File menu did not open again"
# the row is drawn again once it differs from the unchecked one
row_changed() { ask differs row 0; [ "${reply%% *}" -gt 10 ]; }
wait_for 10 row_changed || true
shot checked
crop checked "$ix" "$iy" "$iw" "$ih" row_checked
diff=$(compare -metric AE "$work/row_unchecked.png" "$work/row_checked.png" null: 2>&1 || true)
[ "${diff%% *}" -gt 10 ] || fail "no check mark shows ($diff differing pixels)"

# Into the sub-menu: hover "Sub", then choose "Deep item".
xdotool mousemove "$(centre_x item Sub)" "$(centre_y item Sub)"
sleep 0.2
xdotool mousemove "$(( $(centre_x item Sub) + 5 ))" "$(centre_y item Sub)"
wait_for 10 layout_has "^item Deep_item" || fail "sub-menu did not open"
sleep 0.3
click_at "$(centre_x item Deep_item)" "$(centre_y item Deep_item)"
wait_for 10 commands_have 70001 || fail "command 70001 did not arrive"

# Keys and button presses in the GL client area arrive with client coordinates.
input_has() { grep -qx "$1" "$work/input.txt"; }
sleep 0.3
client_x=$(field client area 3); client_y=$(field client area 4)
xdotool mousemove $((client_x + 100)) $((client_y + 60))
sleep 0.2
xdotool click 3
wait_for 10 input_has "button 516 100 60 2" || fail "right button press: $(tr '\n' ' ' <"$work/input.txt")"
xdotool key g
wait_for 10 input_has "key 71" || fail "key G did not arrive: $(tr '\n' ' ' <"$work/input.txt")"

# File > Exit ends the program with exit code 0.
sleep 0.3
choose_exit
[ "$(cat "$work/commands.txt")" = "$(printf '40001\n70001\n40014')" ] || fail "commands: $(tr '\n' ' ' <"$work/commands.txt")"
echo "PASS"
