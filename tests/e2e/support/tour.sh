# Shared by the tours: drives a real program through the places that its window
# layer writes in test mode (WIN_UI_LAYOUT) and through scripted dialog answers
# (WIN_DIALOG_ANSWERS), checks after each step that it is alive and draws, and
# fails on any sanitizer report in its log.
# Expects $work (made by the script) and sources xvfb.sh itself.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/window_live.sh"
source "$(dirname "${BASH_SOURCE[0]}")/layout.sh"

layout=$work/layout.txt
answers=$work/answers.txt
export WIN_UI_LAYOUT=$layout WIN_DIALOG_ANSWERS=$answers
# Sanitizer builds: any report ends the program with a failure code; leaks of the
# libraries below us are not ours to judge.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:exitcode=86:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=87
background=0,0,0
: >"$answers"
declare -A scripted=([ok]="ok" [cancel]="cancel" [teal]="colour 0x605020" [black]="colour 0")
steps=0
log=
# what the program would show never comes once it has ended
waits_need_program=1

# tour_start <log> <program> [arguments...]: starts it with a fresh layout; answers already
# queued are kept (a start without a path opens the Open dialog at once).
tour_start() {
  tour_launch "$@"
  wait_for 60 up_or_ended || fail_with_log "$log" "the main window did not come up"
  expect_alive
  # the load's progress window closes and the main window takes the keys
  wait_for 30 main_active || fail_with_log "$log" "the main window did not take the keys: $(grep '^focus' "$layout")"
  expect_alive
}

# tour_launch <log> <program> [arguments...]: only starts it, with a fresh layout.
tour_launch() {
  log=$1
  rm -f "$layout"
  start_program "$@"
  watch_memory "$demo_pid" &
}

# watch_memory <process id of start_program>: in the background while it runs; a program
# grown past ${memory_limit_mb:-2048} MB resident is ended, and $work/memory.txt says so.
watch_memory() {
  local parent=$1 pid key value rest
  while kill -0 "$parent" 2>/dev/null; do
    pid=
    read -r pid rest <"/proc/$parent/task/$parent/children" 2>/dev/null || true
    if [ -n "$pid" ]; then
      while read -r key value rest; do
        [ "$key" = VmRSS: ] || continue
        if [ "$value" -gt $(( ${memory_limit_mb:-2048} * 1024 )) ]; then
          echo "the program grew to $((value / 1024)) MB resident" >"$work/memory.txt"
          kill -9 "$pid"
        fi
      done <"/proc/$pid/status" 2>/dev/null || true
    fi
    nap 0.5
  done
}

up_or_ended() { ! kill -0 "$demo_pid" 2>/dev/null || ui_has client area; }
# main_active: the keys go to the main window (its view or its frame).
main_active() { ui_has focus client || ui_has focus frame; }

# choose <bar> <item>... : a real mouse click on each level of the menu path; the
# last name is the command. Names as in the layout (blanks as '_'). With
# $expect_state set, the command's item must show that state when it is chosen.
# A path whose menu closed before its click (a window that a load shows and closes
# again takes the menu with it) is opened once more.
choose() {
  steps=$((steps + 1))
  echo "step $steps: $*"
  choose_path "$@" && return 0
  expect_alive
  echo "step $steps: the menu closed before the click; once more"
  close_popups
  wait_for 10 ui_lacks focus other || true
  choose_path "$@" ||
    fail_with_log "$log" "the menu path $* did not stay open (step $steps): $(on_screen)"
}

# choose_path <bar> <item>...: the clicks of choose; fails when a level does not show.
choose_path() {
  local menu=$1
  shift
  wait_for 10 ui_has bar "$menu" || return 1
  click_ui bar "$menu"
  # The keys follow the click to the menu; it is only sure to stay open once the
  # program has seen that change.
  wait_for 10 ui_has focus menu || true
  while [ $# -gt 0 ]; do
    wait_for 10 ui_has item "$1" "$menu" || return 1
    [ $# -eq 1 ] && [ -n "${expect_state:-}" ] && expect_state_of "$1" "$menu" "$expect_state"
    wait_for 10 ui_has item "$1" "$menu" || return 1
    click_ui item "$1" "$menu"
    menu=$1
    shift
  done
}

# expect_state_of <name> <menu> <checked|unchecked|gray|enabled>: an open popup's item shows that.
expect_state_of() {
  ui_find item "$1" "$2" || fail "'$1' in '$2' is not on the screen (step $steps)"
  case $3 in
    checked) [ "$ui_check" = checked ] ;;
    unchecked) [ "$ui_check" = unchecked ] || [ "$ui_check" = plain ] ;;
    gray | enabled) [ "$ui_enabled" = "$3" ] ;;
  esac || fail "'$1' in '$2' shows '$ui_check $ui_enabled', not '$3' (step $steps)"
}

# expect_item <state> <bar> <popup path...> <item>: opens the menus, checks the item, closes them.
# Menus that closed before the item showed (as in choose) are opened once more.
expect_item() {
  local want=$1
  shift
  if ! open_to_item "$@"; then
    expect_alive
    echo "step $steps: the menus closed before '${*: -1}' showed; once more"
    close_popups
    wait_for 10 ui_lacks focus other || true
    open_to_item "$@" || fail_with_log "$log" "menu '$item_menu' shows no '${*: -1}'"
  fi
  expect_state_of "${*: -1}" "$item_menu" "$want"
  close_popups
}

# open_to_item <bar> <popup path...> <item>: the clicks of expect_item; the menu that
# holds the item in item_menu. Fails when a level does not show.
open_to_item() {
  item_menu=$1
  shift
  wait_for 10 ui_has bar "$item_menu" || return 1
  click_ui bar "$item_menu"
  wait_for 10 ui_has focus menu || true
  while [ $# -gt 1 ]; do
    wait_for 10 ui_has item "$1" "$item_menu" || return 1
    click_ui item "$1" "$item_menu"
    item_menu=$1
    shift
  done
  wait_for 10 ui_has item "$1" "$item_menu"
}

# count_open_menus: how many popup menus the layout shows, in open_menus.
count_open_menus() {
  local tag name x y w h check enabled menu seen=" " titles
  while read -r tag name x y w h check enabled menu; do
    [ "$tag" = item ] && [[ $seen != *" $menu "* ]] && seen+="$menu "
  done <"$layout"
  read -ra titles <<<"$seen"
  open_menus=${#titles[@]}
}
fewer_menus_than() { count_open_menus; [ "$open_menus" -lt "$1" ]; }

# close_popups: Escape closes one level of open menus at a time. The next Escape waits
# until the last one has closed its level: one sent ahead of a slow program would reach
# the window instead (ending the program).
close_popups() {
  local open
  count_open_menus
  while [ "$open_menus" -gt 0 ]; do
    open=$open_menus
    ask key Escape
    wait_for 30 fewer_menus_than "$open" || fail "the menus did not close on Escape (step $steps)"
    count_open_menus
  done
}

# make_unreadable_projects: project names that name no regular file, as answers "device"
# (a link to /dev/zero) and "pipe" (a fifo without a writer).
make_unreadable_projects() {
  ln -s /dev/zero "$work/x.KVX"
  mkfifo "$work/fifo.KVX"
  scripted[device]="path $work/x.KVX"
  scripted[pipe]="path $work/fifo.KVX"
}

dialog_or_end() { ui_has dialog "$1" || ! kill -0 "$demo_pid" 2>/dev/null; }
# layout_age: how long ago the program last wrote its layout (a program that does not
# answer writes none).
layout_age() { echo "layout written $(( $(date +%s) - $(stat -c %Y "$layout") )) s ago"; }

# answer <line>: the next dialog takes this answer instead of being shown.
answer() { echo "$1" >>"$answers"; }
answers_taken() { [ ! -s "$answers" ]; }

# press <dialog title> <button>: a real click on a button of a dialog on the screen.
press() {
  wait_for 15 dialog_or_end "$1" || fail_with_log "$log" "no dialog '$1' (step $steps; $(layout_age)): $(on_screen)"
  expect_alive
  # on the screen once it has the keys
  wait_for 5 ui_has focus other || true
  click_ui button "$2"
  wait_for 10 ui_lacks dialog "$1" || { expect_alive; fail "dialog '$1' did not close on '$2'"; }
}

# expect_window_live: after a chain of dialogs, with no click, the main window is live
# (window_live.sh): active, and where its title counts frames, that count changes.
expect_window_live() {
  local check=window_live
  : "${main_title:?the tour names the title of its main window in main_title}"
  [ "${title_frames:-1}" = 1 ] || check=window_active
  "$check" "^$main_title" 2>"$work/live.txt" >/dev/null ||
    fail_with_log "$log" "after the dialogs (step $steps): $(<"$work/live.txt")"
}

expect_alive() {
  [ ! -s "$work/memory.txt" ] || fail_with_log "$log" "the program was ended (step $steps)"
  kill -0 "$demo_pid" 2>/dev/null || fail_with_log "$log" "the program ended (step $steps)"
  sanitizer_clean
}

sanitizer_clean() {
  if [[ $(<"$log") =~ ERROR:\ AddressSanitizer|runtime\ error:|ERROR:\ LeakSanitizer|SUMMARY:\ UndefinedBehaviorSanitizer ]]; then
    fail_with_log "$log" "sanitizer report (step $steps)"
  fi
}

# settle: every popup and dialog closed, the scripted answers used, then a click into
# the window; the program must be alive and its client area not all background.
settle() {
  wait_for 10 popups_closed || fail_with_log "$log" "a menu stayed open (step $steps)"
  wait_for 10 no_dialog || fail_with_log "$log" "a dialog stayed open (step $steps): $(grep '^dialog' "$layout")"
  wait_for 30 answers_taken || fail_with_log "$log" "no dialog took the answer '$(head -n1 "$answers")' (step $steps)"
  wait_for 10 no_dialog || fail_with_log "$log" "a dialog stayed open (step $steps): $(grep '^dialog' "$layout")"
  # a window that a command showed and closed again (a load's progress) gives the keys
  # back later; a menu opened before that would close with it
  wait_for 10 ui_lacks focus other || true
  expect_alive
  client_at 95 95
  click_xy "$point_x" "$point_y"
  expect_draws
}

# background_share: the share of the client area that differs from the background (by
# more than 6%), in millionths.
background_share() {
  local red green blue
  client_place
  IFS=, read -r red green blue <<<"$background"
  ask share "$client_x" "$client_y" "$client_w" "$client_h" "$red" "$green" "$blue" 6
  share=$(( 10#${reply/./} ))
}

# expect_draws: more than 0.5% of the client area differs from the background.
expect_draws() {
  wait_frames 2
  expect_alive
  background_share
  [ "$share" -gt 5000 ] || {
    import -window root "$work/blank-step-$steps.png"
    fail_with_log "$log" "the client area shows only background after step $steps (share $share millionths)"
  }
}

# expect_background_shows: at least 5% of the client area is the background colour.
expect_background_shows() {
  background_share
  [ "$share" -lt 950000 ] || {
    import -window root "$work/no-background-step-$steps.png"
    fail_with_log "$log" "the background rgb($background) does not show after step $steps (share $share millionths)"
  }
}

# expect_percents <value...>: each a whole percent (0 to 100) of the client area;
# anything else ends the test, so that a gesture cannot be skipped silently.
expect_percents() {
  local value
  for value in "$@"; do
    [[ $value =~ ^[0-9]+$ ]] && [ "$value" -le 100 ] || fail "'$value' is not a whole percent (step $steps)"
  done
}

# expect_view_moves <command...>: once the picture stands still, the command changes it
# within 10 seconds. A view that keeps moving by itself (a turning mode) is not checked.
# Each look for a still picture takes two screenshots, so they are counted, not timed:
# 8 looks, or one where an earlier call of the same step found the view moving by itself.
turning_step=
expect_view_moves() {
  local looks=0 most=8
  [ "$turning_step" != "$steps" ] || most=1
  until client_still; do
    looks=$((looks + 1))
    if [ "$looks" -ge "$most" ]; then
      echo "step $steps: the view moves by itself; '$*' not checked"
      turning_step=$steps
      "$@"
      return 0
    fi
  done
  client_shot before-move
  "$@"
  wait_for 10 client_differs_from before-move || {
    import -window root "$work/still-step-$steps.png"
    fail_with_log "$log" "the view did not move on '$*' (step $steps)"
  }
}

# drag <from x% y%> <to x% y%> [button]: a press, moves and a release in the client area.
drag() {
  [ $# -eq 4 ] || [ $# -eq 5 ] || fail "drag takes from x% y%, to x% y% and a button: '$*' (step $steps)"
  expect_percents "$1" "$2" "$3" "$4"
  local button=${5:-1} x0 y0
  [[ $button =~ ^[1-3]$ ]] || fail "drag: '$button' is not a mouse button (step $steps)"
  client_at "$1" "$2"
  x0=$point_x y0=$point_y
  client_at "$3" "$4"
  # five moves, each followed by a pause of 20 ms
  ask drag "$button" "$x0" "$y0" "$point_x" "$point_y" 5 20
}

# wheel <clicks> <up|down> at the centre of the client area.
wheel() {
  [ $# -eq 2 ] && [[ $1 =~ ^[1-9][0-9]*$ ]] && { [ "$2" = up ] || [ "$2" = down ]; } ||
    fail "wheel takes a count of clicks and up or down: '$*' (step $steps)"
  local button=4
  [ "$2" = down ] && button=5
  client_at 50 50
  ask move "$point_x" "$point_y"
  ask buttons "$button" "$1" 30
}

# finish_with_escape: Escape in the window ends the program with exit code 0.
finish_with_escape() {
  client_at 50 50
  # a click first, so that the window has the keyboard focus
  click_xy "$point_x" "$point_y"
  wait_for 10 ui_has focus client || fail_with_log "$log" "the view did not take the keys: $(grep '^focus' "$layout")"
  ask key Escape
  finish "Escape"
}

# finish_with_escape_after_menus: menus closed with Escape give the view the keys back:
# with no click, one Escape ends the program with exit code 0.
finish_with_escape_after_menus() {
  wait_for 10 popups_closed || fail_with_log "$log" "a menu stayed open (step $steps)"
  wait_for 10 ui_has focus client || fail_with_log "$log" "the view did not get the keys back from the menus: $(grep '^focus' "$layout")"
  xdotool key Escape
  finish "Escape after menus closed with Escape"
}

finish() {
  expect_clean_end "${program##*/}" "$1" "$log"
  sanitizer_clean
}

# The clicks and drags of a mouse tool: a click at a few places, a left and a right drag.
tool_gestures() {
  local spot
  for spot in "50 50" "40 45" "60 55" "50 50"; do
    client_at $spot
    click_xy "$point_x" "$point_y"
  done
  # each drag is undone by its reverse, so that the camera ends where it began
  drag 30 30 60 60
  drag 60 60 30 30
  drag 60 40 40 60 3
  drag 40 60 60 40 3
}

# Rows: English path | Spanish path | actions. Paths are menu names joined by '>'.
# Actions: A:<answer> the next dialog's scripted answer (a key of $scripted, set
# before the command); S:<state> the item shows that state (checked, unchecked,
# gray) when it is chosen; P:<dialog>:<button> a click on a dialog's button (a
# title "English/Spanish" follows the row's language; after the row's last one, with
# no click, the main window must be live again); T a tool's clicks and drags;
# W the wheel and the camera drags; G:<name> the gestures of gesture_<name>;
# F:<file> the file now exists and holds a record; B:<r,g,b> the new background;
# "-" the scene is empty afterwards (alive, no drawing to check); X the command ends
# the program.
# run_row <language column 1|2> <row>
run_row() {
  local en es actions path empty=0 shown=0 recoloured=0
  IFS='|' read -r en es actions <<<"$2"
  if [ "$1" = 1 ]; then path=$en; else path=$es; fi
  local parts
  # the path without its blanks
  read -r path <<<"$path"
  [ -n "$path" ] || return 0
  IFS='>' read -ra parts <<<"$path"
  local expect_state=
  for action in $actions; do
    case $action in
      A:*) answer "${scripted[${action#A:}]}" ;;
      S:*) expect_state=${action#S:} ;;
    esac
  done
  choose "${parts[@]}"
  for action in $actions; do
    case $action in
      P:*) local title button
           IFS=: read -r _ title button <<<"$action"
           # "English/Spanish" titles follow the language of the row
           case $title in */*) if [ "$1" = 1 ]; then title=${title%/*}; else title=${title#*/}; fi ;; esac
           press "$title" "$button"
           shown=1 ;;
      T) wait_for 10 popups_closed || true; tool_gestures ;;
      W) wait_for 10 popups_closed || true; wheel 3 up; wheel 2 down; drag 45 50 55 45; drag 50 50 55 55 3 ;;
      G:*) wait_for 10 popups_closed || true; "gesture_${action#G:}" ;;
      F:*) local file=${scripted[${action#F:}]#path }
           wait_for 20 test -s "$file" || fail_with_log "$log" "no file $file (step $steps)"
           grep -q '"Torvek"' "$file" || fail "$file holds no record" ;;
      B:*) background=${action#B:}; recoloured=1 ;;
      -) empty=1 ;;
      X) return 0 ;;
    esac
  done
  [ "$shown" = 0 ] || expect_window_live
  if [ "$empty" = 1 ]; then
    wait_for 10 popups_closed && wait_for 10 no_dialog || fail_with_log "$log" "a menu or dialog stayed open (step $steps)"
    wait_for 30 answers_taken || fail "no dialog took the answer (step $steps)"
    expect_alive
  else
    settle
    [ "$recoloured" = 0 ] || expect_background_shows
  fi
}

# run_rows <language column> <rows>
run_rows() {
  local row
  while IFS= read -r row; do
    if [[ $row =~ [^[:space:]] ]]; then run_row "$1" "$row"; fi
  done <<<"$2"
}

