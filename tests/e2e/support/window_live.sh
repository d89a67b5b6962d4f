# Sourced by the e2e scripts after xvfb.sh (wait_for): is a program's main window live
# again after dialogs closed over it? Needs only the X display: no window manager and no
# test mode of the program. Each function prints why it fails on standard error.

# window_of <title pattern>: the id of the first window whose title matches (a bash regular
# expression; letter case counts, so that Qt's hidden leader window, named after the program,
# is not taken for the main window).
window_of() {
  local id
  for id in $(xdotool search --name "$1" 2>/dev/null); do
    [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $1 ]] && { echo "$id"; return 0; }
  done
  return 1
}

# focus_in <window>: the keyboard focus is on the window or on one of its children.
focus_in() {
  local focus id
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  for id in $(xwininfo -tree -id "$1" 2>/dev/null | awk '/Window id:/ { print $4 } $1 ~ /^0x/ { print $1 }'); do
    [ $((id)) -eq "$focus" ] && return 0
  done
  return 1
}

# window_active <title pattern> [seconds]: the keyboard focus comes to the window of that
# title (window_of; looked up again each time, as a program may make its window anew while
# it starts) or to a child of it within the time, 1 second unless given.
window_active() {
  wait_for "${2:-1}" focus_in_window_of "$1" && return 0
  echo "the window '$1' ($(window_of "$1" || echo none)) is not active: the focus is on $(xdotool getwindowfocus 2>/dev/null)" >&2
  return 1
}
focus_in_window_of() { local window; window=$(window_of "$1") && focus_in "$window"; }

# title_changes <window> <title> <seconds>: the window's title is no longer that title
# within the time.
title_changes() { wait_for "$3" title_is_not "$1" "$2"; }
title_is_not() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" != "$2" ]; }

# cpu_ticks <pid>: the processor time the process has used, in clock ticks.
cpu_ticks() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  # after the name in parentheses: the state, then user and system time at 12 and 13
  read -ra fields <<<"${stat##*) }"
  echo $(( fields[11] + fields[12] ))
}

# window_live <title pattern>: the window of that title (window_of) is active and its
# title's figures change within a second, with no click: its frame loop runs (the title
# counts the frames of each second; a paused loop leaves it as it is and sleeps). Two
# seconds in a row may count the same frames, and the title is then not written again:
# when it stayed for a second but the program used processor time in it (a tenth of a
# second at least), the title has three seconds more to change.
window_live() {
  local window title pid ticks
  window_active "$1" || return 1
  window=$(window_of "$1") && title=$(xdotool getwindowname "$window") || { echo "no window '$1'" >&2; return 1; }
  pid=$(xdotool getwindowpid "$window") || { echo "window $window names no process" >&2; return 1; }
  ticks=$(cpu_ticks "$pid") || { echo "no process $pid" >&2; return 1; }
  title_changes "$window" "$title" 1 && return 0
  if [ $(( $(cpu_ticks "$pid") - ticks )) -ge $(( $(getconf CLK_TCK) / 10 )) ] && title_changes "$window" "$title" 3; then
    return 0
  fi
  echo "the title of window $window stayed '$title'" >&2
  return 1
}
