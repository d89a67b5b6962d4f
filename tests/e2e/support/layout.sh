# Sourced by the e2e scripts after xvfb.sh (wait_for, fail_with_log, ask): the places that
# a program's window layer writes in test mode into $layout (WIN_UI_LAYOUT), one a line
# ("tag name x y width height ..."), and clicks on them. Failures name $log.

# ui_find <tag> <name> [menu]: the first layout line of that tag and name (and menu
# title): its fields in ui_x, ui_y, ui_w, ui_h, ui_check, ui_enabled and ui_menu. Read by
# the shell itself, as it runs many times a step.
ui_find() {
  local tag name x y w h check enabled menu
  while read -r tag name x y w h check enabled menu; do
    if [ "$tag" = "$1" ] && [ "$name" = "$2" ] && { [ -z "${3:-}" ] || [ "$menu" = "$3" ]; }; then
      ui_x=$x ui_y=$y ui_w=$w ui_h=$h ui_check=$check ui_enabled=$enabled ui_menu=$menu
      return 0
    fi
  done <"$layout"
  return 1
}
# ui_line <tag> <name> [menu]: that line, printed (nothing when there is none).
ui_line() {
  ! ui_find "$@" 2>/dev/null || echo "$1 $2 $ui_x $ui_y $ui_w $ui_h $ui_check $ui_enabled $ui_menu"
}
ui_has() { ui_find "$@" 2>/dev/null; }
ui_lacks() { ! ui_has "$@"; }
layout_lacks_tag() {
  local tag rest
  while read -r tag rest; do [ "$tag" = "$1" ] && return 1; done <"$layout"
  return 0
}
popups_closed() { layout_lacks_tag item; }
no_dialog() { layout_lacks_tag dialog; }
centre_of() {
  local tag name x y w h rest
  read -r tag name x y w h rest <<<"$1"
  echo $((x + w / 2)) $((y + h / 2))
}

# Events reach the program in the order sent, each handled before the program draws again.
click_xy() { ask click "$1" "$2"; }

# click_ui <tag> <name> [menu]: waits for the place, then clicks its centre.
click_ui() {
  wait_for 10 ui_has "$@" || fail_with_log "$log" "no $1 '$2' ${3:+in '$3' }on the screen ${steps:+(step $steps)}: $(on_screen)"
  click_xy $((ui_x + ui_w / 2)) $((ui_y + ui_h / 2))
}

# client_place: the client area's place in client_x, client_y, client_w, client_h.
client_place() {
  ui_find client area || fail_with_log "$log" "no client area on the screen${steps:+ (step $steps)}"
  client_x=$ui_x client_y=$ui_y client_w=$ui_w client_h=$ui_h
}
# client_box: "WxH+X+Y" of the client area.
client_box() { client_place; echo "${client_w}x${client_h}+${client_x}+${client_y}"; }
# client_at <fx> <fy>: the screen point at those fractions (in percent) of the client area,
# in point_x and point_y; client_point prints it.
client_at() {
  client_place
  point_x=$((client_x + client_w * $1 / 100)) point_y=$((client_y + client_h * $2 / 100))
}
client_point() { client_at "$@"; echo "$point_x $point_y"; }

# wait_frames <n>: waits until the program has drawn n frames into its view (the helper
# counts them); the first may be one it was drawing already. A program that has used 10
# seconds of processor time, or waited 10 seconds (wait_for), without drawing them does not
# draw.
wait_frames() {
  client_place
  frames_left=$1 frames_reply=
  wait_for 10 frames_drawn || fail_with_log "$log" "the view drew no $1 frames${steps:+ (step $steps)}: $frames_reply"
}
# frames_drawn: the frames left come within half a second.
frames_drawn() {
  ask frames "$client_x" "$client_y" "$client_w" "$client_h" "$frames_left" 0.5
  frames_reply=$reply
  case $reply in
    ok) return 0 ;;
    "seen "*) frames_left=$((frames_left - ${reply#seen })) ;;
  esac
  return 1
}

# client_shot <name>: the helper keeps the client area's picture under that name.
client_shot() { client_place; ask shot "$1" "$client_x" "$client_y" "$client_w" "$client_h"; }
# client_differs_from <name>: the client area now differs from that picture in more
# than 0.2% of its pixels (by more than 3%).
client_differs_from() {
  ask differs "$1" 3
  [ $(( ${reply%% *} * 1000 )) -gt $(( ${reply#* } * 2 )) ]
}
client_still() {
  client_shot still
  wait_frames 2
  ! client_differs_from still
}

# on_screen: the layout's lines but the menu bar's, on one line, for failure messages.
on_screen() { grep -v '^bar' "$layout" | tr '\n' '|'; }
