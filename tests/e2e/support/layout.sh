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

# on_screen: the layout's lines but the menu bar's, on one line, for failure messages.
on_screen() { grep -v '^bar' "$layout" | tr '\n' '|'; }
