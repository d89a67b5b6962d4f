# Sourced by the e2e scripts after xvfb.sh (wait_for, fail_with_log): the places that a
# program's window layer writes in test mode into $layout (WIN_UI_LAYOUT), one a line
# ("tag name x y width height ..."), and clicks on them. Failures name $log.

# ui_line <tag> <name> [menu]: the first layout line of that tag and name (and
# menu title); read by the shell itself, as it runs many times a step.
ui_line() {
  local tag name x y w h check enabled menu
  while read -r tag name x y w h check enabled menu; do
    if [ "$tag" = "$1" ] && [ "$name" = "$2" ] && { [ -z "${3:-}" ] || [ "$menu" = "$3" ]; }; then
      echo "$tag $name $x $y $w $h $check $enabled $menu"
      return 0
    fi
  done <"$layout"
}
ui_has() { [ -n "$(ui_line "$@")" ]; }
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
click_xy() { xdotool mousemove "$1" "$2" mousedown 1 mouseup 1; }

# click_ui <tag> <name> [menu]: waits for the place, then clicks its centre.
click_ui() {
  wait_for 10 ui_has "$@" || fail_with_log "$log" "no $1 '$2' ${3:+in '$3' }on the screen ${steps:+(step $steps)}: $(on_screen)"
  local x y
  read -r x y <<<"$(centre_of "$(ui_line "$@")")"
  click_xy "$x" "$y"
}

# on_screen: the layout's lines but the menu bar's, on one line, for failure messages.
on_screen() { grep -v '^bar' "$layout" | tr '\n' '|'; }
