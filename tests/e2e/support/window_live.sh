# Sourced by the e2e scripts after xvfb.sh (wait_for, ask): is a program's main window live
# again after dialogs closed over it? Needs only the X display: no window manager and no
# test mode of the program. Each function prints why it fails on standard error.

# window_of <title pattern>: the id of the first window whose title matches (a regular
# expression; letter case counts, so that Qt's hidden leader window, named after the program,
# is not taken for the main window), in $window.
window_of() {
  ask window "$1"
  window=$reply
  [ "$window" != none ]
}

# focus_in <window>: the keyboard focus is on the window or on one of its children.
focus_in() { ask focused "$1"; [ "$reply" = yes ]; }

# window_active <title pattern> [seconds]: the keyboard focus comes to the window of that
# title (window_of; looked up again each time, as a program may make its window anew while
# it starts) or to a child of it within the time (wait_for), 1 second unless given.
window_active() {
  wait_for "${2:-1}" focus_in_window_of "$1" && return 0
  window_of "$1" || true
  echo "the window '$1' ($window) is not active${wait_note:+ ($wait_note)}" >&2
  return 1
}
focus_in_window_of() { window_of "$1" && focus_in "$window"; }

# title_changes <window> <title> <seconds>: the window's title is no longer that title
# within the time (wait_for).
title_changes() { wait_for "$3" title_is_not "$1" "$2"; }
title_is_not() { ask title "$1"; [ "$reply" != "$2" ]; }

# window_live <title pattern>: the window of that title (window_of) is active and its
# title's figures change, with no click: its frame loop runs (the title counts the frames of
# each second; a paused loop leaves it as it is and sleeps). Two seconds in a row may count
# the same frames, and the title is then not written again: it has 15 seconds of the
# program's processor time or of its waiting to change (wait_for), several seconds of its
# own clock even where the program runs on several processors at once.
window_live() {
  local title
  window_active "$1" || return 1
  window_of "$1" || { echo "no window '$1'" >&2; return 1; }
  ask title "$window"
  title=$reply
  title_changes "$window" "$title" 15 && return 0
  echo "the title of window $window stayed '$title'${wait_note:+ ($wait_note)}" >&2
  return 1
}
