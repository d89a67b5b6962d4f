#!/usr/bin/env bash
# Saves killed half-way in the real program: strace ends it with SIGKILL where it
# first syncs a file, once in the editor's File > Save onto an existing project
# (with "save") and once in the settings write at the end (Escape). Each time the
# file keeps its old bytes or holds the new ones; the next start, with a Save onto
# the same project, writes both files and leaves nothing else beside them.
# Arguments: program, run folder, sample file, work folder, settings file name
# ("appconfig.xml" or "config.cfg"), and "save" for the editor.
source "$(dirname "${BASH_SOURCE[0]}")/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
settings=$5
saves=${6:-}
case $settings in
  appconfig.xml) fresh_run_folder "$work" "$run_dir" FX ;;
  config.cfg) fresh_run_folder "$work" "$run_dir" Pentaro.fx Pentaro107.xpm ;;
  *) echo "FAIL: no settings file '$settings'" >&2; exit 1 ;;
esac
display_limit=400
program_limit=150
end_limit=60
source "$(dirname "${BASH_SOURCE[0]}")/tour.sh"
command -v strace >/dev/null || fail "strace is not installed (scripts/setup installs it)"

cd "$work/run"
case $settings in
  appconfig.xml) write_appconfig "$settings" 640 480 ;;
  config.cfg) write_config_cfg "$settings" 640 480 ;;
esac
project=$work/saved.LIN
printf '"Torvek","LIN",3,4,0,6\r\n' >"$project"
old_project=$work/old-project
cp "$project" "$old_project"
scripted[saved]="path $project"

# killed_start <log>: the program under strace, which kills it at its first fsync (every
# system call stops there: slow, so the steps before the kill wait on no frame); its main
# window takes the keys.
killed_start() {
  tour_start "$1" strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:signal=SIGKILL:when=1 "$program" "$sample"
}

program_ended() { ! kill -0 "$demo_pid" 2>/dev/null; }
# expect_killed <what>: the program ends within a minute by SIGKILL.
expect_killed() {
  local status=0 waits_need_program=
  wait_for 60 program_ended || fail_with_log "$log" "the program was not killed in $1"
  wait "$demo_pid" || status=$?
  demo_pid=
  [ "$status" -eq 137 ] || fail_with_log "$log" "the program ended with $status in $1, not by the kill"
  sanitizer_clean
}

# leftovers: what writes left beside the project and the settings file.
leftovers() { find "$work" "$work/run" -maxdepth 1 -name '*.saving-*'; }

# expect_whole <file> <old copy> <record grep>: the file holds its old bytes or a whole new text.
expect_whole() {
  cmp -s "$1" "$2" && return 0
  grep -q "$3" "$1" || fail "$1 holds neither its old bytes nor a new text: $(head -c 300 "$1")"
}

settings_mark='AppLanguage value="EN"'
[ "$settings" = config.cfg ] && settings_mark='idioma : 2'

# escape_from_view: a click into the view, and once it has the keys, Escape, until the
# program ends. A program still busy starting (slow under strace) may lose the click or
# give the keys back to its frame before the Escape: once more then.
escape_from_view() {
  local x y waits_need_program=
  read -r x y <<<"$(client_point 50 50)"
  for _ in 1 2 3 4 5 6; do
    click_xy "$x" "$y"
    wait_for 10 ui_has focus client || continue
    xdotool key Escape
    wait_for 10 program_ended && return 0
  done
  fail_with_log "$log" "Escape in the view did not end the program: $(grep '^focus' "$layout")"
}

# draw_and_save: lines drawn with the tool, then File > Save onto the project.
draw_and_save() {
  choose Tools Draw_Lines
  wait_for 30 popups_closed || fail_with_log "$log" "the Tools menu stayed open"
  tool_gestures
  answer "${scripted[saved]}"
  choose File Save
}

drawn_record='"Torvek","LIN",3,4,[1-9]'
if [ "$saves" = save ]; then
  killed_start "$work/killed-save.log"
  draw_and_save
  expect_killed "File > Save"
  expect_whole "$project" "$old_project" "$drawn_record"
fi

cp "$settings" "$work/old-settings"
killed_start "$work/killed-settings.log"
escape_from_view
expect_killed "the settings write at the end"
expect_whole "$settings" "$work/old-settings" "$settings_mark"

# The next start: a save onto the same project and the settings write at the end.
touch -d '2000-01-01' "$settings"
tour_start "$work/next.log" "$program" "$sample"
if [ "$saves" = save ]; then
  draw_and_save
  wait_for 60 grep -q "$drawn_record" "$project" || fail_with_log "$log" "the next save wrote no drawn lines"
  wait_for 30 answers_taken && wait_for 30 no_dialog || fail_with_log "$log" "a dialog stayed open after the save"
fi
escape_from_view
finish "Escape"
[ "$(stat -c %Y "$settings")" -gt "$(date -d '2001-01-01' +%s)" ] || fail "$settings was not written at the end"
grep -q "$settings_mark" "$settings" || fail "the settings file lost its text: $(cat "$settings")"
[ -z "$(leftovers)" ] || fail "left beside the files after the next start: $(leftovers)"
echo "PASS ($steps steps)"
