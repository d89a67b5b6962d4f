#!/usr/bin/env bash
# The real dialogs of a program (none scripted) under Xvfb without a window manager:
# after each chain of them (a file dialog and the message box that follows it) the main
# window is active again and runs, with no click in between, and the dialogs' pixels are
# gone from it. Velmora and Lumora: New > OK > Cancel in Open > OK on the message, and
# Help > About; Velmora also Save onto a read-only file > Yes to replace > OK on the
# message. Pentaro: Open (Add) of a file it cannot read > OK on the message, and the About
# box; then the keys reach its window (Escape ends it).
# Arguments: program, run folder, sample file, work folder.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
name=$(basename "$program")
if [ "$name" = pentaro ]; then
  fresh_run_folder "$work" "$run_dir" Pentaro.fx Pentaro107.xpm
  write_config_cfg "$work/run/config.cfg" 640 480
  title='^Pentaro$'
else
  fresh_run_folder "$work" "$run_dir" FX
  write_appconfig "$work/run/appconfig.xml" 640 480
  title="^${name^} 2014"
fi
source "$here/../support/xvfb.sh"
source "$here/../support/window_live.sh"
source "$here/../support/layout.sh"

layout=$work/layout.txt
export WIN_UI_LAYOUT=$layout
unset WIN_DIALOG_ANSWERS

# choose <menu> <item>: the screen's picture before the command is kept (dialog_shot), then
# the clicks.
choose() { ask shot before-choose 0 0 1024 768; click_ui bar "$1"; click_ui item "$2"; }
# press <dialog> <button>: a click on the dialog's button, which closes the dialog.
press() {
  wait_for 10 ui_has dialog "$1" || fail_with_log "$log" "no dialog '$1': $(on_screen)"
  click_ui button "$2"
  wait_for 10 ui_lacks button "$2" || fail_with_log "$log" "'$2' did not close dialog '$1'"
}
# dialog_shot <dialog>: once the dialog shows, has the keys and is drawn (more than half of
# its place differs from the picture before the command), the screen's picture where it
# is, kept as "dialog" for expect_live.
dialog_shot() {
  wait_for 10 ui_has dialog "$1" || fail_with_log "$log" "no dialog '$1': $(on_screen)"
  wait_for 10 ui_has focus other || fail_with_log "$log" "dialog '$1' did not get the keys"
  ui_find dialog "$1" || fail_with_log "$log" "dialog '$1' went: $(on_screen)"
  dialog_box=("$ui_x" "$ui_y" "$ui_w" "$ui_h")
  wait_for 10 half_differs before-choose 5 "${dialog_box[@]}" || fail_with_log "$log" "dialog '$1' is not drawn"
  ask shot dialog "${dialog_box[@]}"
}
# half_differs <picture> <fuzz %> [x y w h]: more than half of the picture (or of that part
# of it) differs from the screen now.
half_differs() { ask differs "$@"; [ $(( ${reply%% *} * 2 )) -gt "${reply#* }" ]; }
# redrawn_since <picture>: more than half of the place of dialog_shot differs from that picture.
redrawn_since() { half_differs "$1" 5; }
# expect_live <chain> [picture]: no dialog is left, the main window is live (window_live.sh)
# and, given the picture that dialog_shot took, the dialogs are gone from the window's
# picture. Pentaro's title stays as it is, so only its activation is checked there.
expect_live() {
  wait_for 10 no_dialog || fail_with_log "$log" "a dialog stayed after $1: $(on_screen)"
  if [ "$name" = pentaro ]; then
    window_active "$title" || fail_with_log "$log" "the main window is not active after $1"
  else
    window_live "$title" || fail_with_log "$log" "the main window is not live after $1"
  fi
  if [ -n "${2:-}" ]; then
    wait_for 2 redrawn_since "$2" || {
      import -window root "$work/stale.png"
      fail_with_log "$log" "the dialogs' pixels stayed after $1 (see stale.png)"
    }
  fi
  echo "live after $1"
}

cd "$work/run"
log="$work/$name.log"
start_program "$log" "$program" "$sample"
wait_for 30 ui_has client area || fail_with_log "$log" "the main window did not come up"
window_active "$title" 10 || fail_with_log "$log" "the main window is not active at the start"

if [ "$name" = pentaro ]; then
  unreadable=$work/unreadable.KVX
  printf 'no records here\n' >"$unreadable"
  choose File "Open_(Add)"
  dialog_shot Open
  xdotool type --delay 5 "$unreadable"
  xdotool key Return
  press Error OK
  expect_live "Open (Add) > a file it cannot read > OK" dialog

  choose '?' About...
  dialog_shot About
  press About OK
  expect_live "About > OK" dialog

  # The keys go to the window: Escape ends the program.
  xdotool key Escape
  expect_clean_end "$name" Escape "$log"
  echo PASS
  exit 0
fi

if [ "$name" = velmora ]; then
  # A line of the sample drawn into model 0, so that Save shows its dialog.
  choose Tools Draw_Lines
  wait_for 10 ui_lacks item Draw_Lines || fail "the Tools menu stayed open"
  read -r x y w h <<<"$(awk '$1 == "client" { print $3, $4, $5, $6; exit }' "$layout")"
  for spot in "50 50" "40 45" "60 55" "50 50"; do
    read -r fx fy <<<"$spot"
    click_xy $((x + w * fx / 100)) $((y + h * fy / 100))
  done
  read_only=$work/read-only.KVX
  printf 'kept\n' >"$read_only"
  chmod 444 "$read_only"
  choose File Save
  dialog_shot Save_As
  xdotool type --delay 5 "$read_only"
  xdotool key Return
  press Save_As Yes
  press Error OK
  expect_live "Save onto a read-only file > Yes > OK" dialog
  [ "$(cat "$read_only")" = kept ] || fail "the read-only file was changed"
fi

choose File New
press Warning OK
dialog_shot Open
press Open Cancel
press Error OK
expect_live "New > OK > Cancel > OK" dialog

# About shows nothing here: the window is live after its menu all the same.
choose Help About...
wait_for 10 ui_lacks item About... || fail "the Help menu stayed open"
expect_live "Help > About..."
echo PASS
