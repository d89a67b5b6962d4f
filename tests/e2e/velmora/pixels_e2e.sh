#!/usr/bin/env bash
# What the real editor or viewer shows, pixel by pixel, in a private Xvfb display:
# - an L of red triangles seen from Bottom (file +x to the right, file +y up: the
#   empty quarter of its box is the top right) and from Top (mirrored: the empty
#   quarter is the top left), so a window image drawn upside down or mirrored fails;
# - the name of a drill hole whose collar is the L's top right corner starts at
#   that corner, so a label mirrored left-right or top-bottom fails;
# - three faces of a box (top red, west green, north blue) in a 3D view orbited
#   by a drag, where each face's brightness follows from the three light
#   directions that follow the camera, so any sign change in them fails.
# Arguments: program, run folder, work folder, window title.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/preamble.sh"
program=$1
run_dir=$2
work=$3
title=$4
name=$(basename "$program")
regions="python3 $here/../support/shot_regions.py"
fresh_run_folder "$work" "$run_dir" FX
# The window at (50, 50), 900 x 600, black background (white names), perspective.
write_appconfig "$work/run/appconfig.xml" 900 600
# Client pixels below the menu bar (which ends 20 pixels below the window's top),
# clear of the window's edges.
client=860x540+70+80

# t3_record <name> <colour> <triangle>...: a record of triangles of one colour, each
# triangle its three corners' x, y, z joined by commas.
t3_record() {
  local name=$1 colour=$2
  shift 2
  echo "\"Torvek\",\"T3\",2,4,$#,12"
  echo "0,$colour,$colour,\"D1\""
  echo "\"$name\",\"TRANS\",\"D4\",#TRUE#"
  local triangle
  for triangle in "$@"; do echo "$triangle,$colour,0,\"D1\""; done
}

# The L in the file's horizontal plane: a bar along +y at small x and a foot along
# +x at small y, 100 x 100 in all; a vertical drill hole "DH" at the corner (100, 100).
{
  t3_record L 255 0,0,0,0,100,0,20,100,0 0,0,0,20,100,0,20,0,0 20,0,0,20,20,0,100,20,0 20,0,0,100,20,0,100,0,0
  cat <<'KVX'
"Torvek","SONKVX",2,4,1,7
"DH",0
skip
100,100,0,100,100,-60,16711680
"Torvek","SONNAMES",0,4,1,4
100,100,0,"DH"
KVX
} >"$work/L shape.KVX"

# Three faces of a 100 box, each wound so that its face normal points out of the
# box: top (file z 100) red, west (x 0) green, north (y 100) blue.
{
  t3_record Top 255 0,0,100,0,100,100,100,0,100 100,0,100,0,100,100,100,100,100
  t3_record West 65280 0,0,0,0,100,0,0,0,100 0,0,100,0,100,0,0,100,100
  t3_record North 16711680 0,100,0,100,100,0,0,100,100 100,100,0,100,100,100,0,100,100
} >"$work/box faces.KVX"

layout=$work/layout.txt
export WIN_UI_LAYOUT=$layout
source "$here/../support/xvfb.sh"
source "$here/../support/layout.sh"
cd "$work/run"
log="$work/$name.log"

click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }
# View > Camera View To > the view at that place below 3D, by keys once View is open;
# then two frames drawn once the menus have closed and the view has the keys.
choose_view() {
  click_at 147 58
  wait_for 10 ui_has item Camera_View_To View || fail_with_log "$log" "the View menu did not open: $(on_screen)"
  xdotool key Down Down Down Right
  wait_for 10 ui_has item 3D Camera_View_To || fail_with_log "$log" "the Camera View To menu did not open: $(on_screen)"
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  wait_for 10 popups_closed || fail_with_log "$log" "the menus stayed open: $(on_screen)"
  # A click into the window gives it back the keyboard and the frames.
  click_at 500 620
  wait_for 10 ui_has focus client || fail_with_log "$log" "the view did not take the keys: $(grep '^focus' "$layout")"
  wait_frames 2
}
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && d >= -t) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# expect_l <shot> <the empty quarter: 0 top left, 1 top right>: the L's box in lx, ly, lw, lh.
expect_l() {
  local found q0 q1 q2 q3
  found=$($regions quadrants "$work/$1.png" "$client")
  echo "$1: L box and quarter shares: $found"
  [ "$found" != none ] || fail "$1: no red L on the screen"
  read -r lx ly lw lh q0 q1 q2 q3 <<<"$found"
  local shares=("$q0" "$q1" "$q2" "$q3")
  [ "$lw" -ge 60 ] && [ "$lh" -ge 60 ] || fail "$1: the L is only $lw x $lh pixels"
  for quarter in 0 1 2 3; do
    if [ "$quarter" -eq "$2" ]; then
      below "${shares[$quarter]}" 0.05 || fail "$1: quarter $quarter should be empty (shares ${shares[*]})"
    else
      below 0.2 "${shares[$quarter]}" || fail "$1: quarter $quarter should hold the L (shares ${shares[*]})"
    fi
  done
}

# start_on <project>: the program on that file, its window up.
start_on() {
  start_program "$log" "$program" "$1"
  expect_main_window "$title" "$name" "$log"
}
# end_on_escape: Escape ends the program with exit code 0.
end_on_escape() {
  xdotool key Escape
  expect_clean_end "$name" Escape "$log"
}

start_on "$work/L shape.KVX"

choose_view 6
shot bottom
expect_l bottom 1
label=$($regions white "$work/bottom.png" "$client")
echo "label box: $label"
[ "$label" != none ] || fail "no drill-hole name on the screen"
read -r tx ty tw th <<<"$label"
# The name's box starts at the projected collar, the L's top right corner.
near "$tx" $((lx + lw)) 6 || fail "the name starts at x $tx, the collar is at x $((lx + lw))"
near "$ty" "$ly" 8 || fail "the name starts at y $ty, the collar is at y $ly"
[ "$tw" -ge 6 ] && [ "$tw" -le 60 ] && [ "$th" -le 20 ] || fail "the name is $tw x $th pixels"

choose_view 5
shot top
expect_l top 0

end_on_escape

# The box in the 3D view, orbited a quarter of pi to the right (180 pixels of a
# quarter degree): the eye is west, north and above. Each value is 255 x
# (ambient 3 x 0.4 x 0.3 + diffuse 0.8 x 0.3 x the sum of the lights' cosines on
# that face), the lights' directions as the camera gives them.
start_on "$work/box faces.KVX"
client_place
wait_for 30 drawn_in "$client_x" "$client_y" "$client_w" "$client_h" || fail_with_log "$log" "the box does not show"
client_shot before-orbit
xdotool mousemove 350 380
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove 530 380
sleep 0.2
xdotool mouseup 1
# the view turns, then stands still
wait_for 10 client_differs_from before-orbit || fail_with_log "$log" "the drag did not turn the view"
wait_for 10 client_still || fail_with_log "$log" "the view did not stand still after the drag"
shot faces
values=$($regions faces "$work/faces.png" "$client")
echo "faces top, west, north: $values"
read -r top west north <<<"$values"
for face in "top $top 201.8" "west $west 181.0" "north $north 144.0"; do
  read -r face_name got expected <<<"$face"
  [ "$got" != none ] || fail "the $face_name face is not on the screen"
  near "$got" "$expected" 10 || fail "the $face_name face shows $got, the lights give $expected"
done

end_on_escape
echo "PASS"
