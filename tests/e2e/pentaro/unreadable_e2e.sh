#!/usr/bin/env bash
# Pentaro on projects that are no regular file: a pipe without a writer and a link
# to /dev/zero. As the file of the command line: the read-error box at once, and
# after OK the program ends with exit code 0. Added to the sample through
# File > Open (Add): the box, and the sample stays drawn. The program must neither
# wait in open() nor grow while it reads.
# Arguments: program, run folder, sample file, work folder.
source "$(dirname "$0")/../support/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
fresh_run_folder "$work" "$run_dir" Pentaro.fx Pentaro107.xpm
source "$(dirname "$0")/../support/tour.sh"
write_config_cfg "$work/run/config.cfg" 640 480
make_unreadable_projects

# resident_kb <pid>: its resident size in kB, in $resident.
resident_kb() {
  local key value rest
  resident=0
  while read -r key value rest; do
    [ "$key" != VmRSS: ] || resident=$value
  done <"/proc/$1/status" 2>/dev/null || true
}
# the program itself, below the time limit's process, and its growth since $start
read_error_or_growth() {
  ui_has dialog Error && return 0
  process_of "$demo_pid"
  resident_kb "$process"
  [ $((resident - start)) -lt 400000 ] || { grown=1; return 0; }
  return 1
}

# expect_read_error <what>: the box "Error" comes (within 20 seconds of the program's
# processor time or of its waiting, wait_for) while the program grows by less than 400 MB.
expect_read_error() {
  local start grown=0
  process_of "$demo_pid"
  resident_kb "$process"
  start=$resident
  wait_for 20 read_error_or_growth ||
    fail_with_log "$log" "$1: no read-error box (the program waits: $(cat "/proc/$process/wchan" 2>/dev/null))"
  [ "$grown" = 0 ] || fail_with_log "$log" "$1: the program grew from $start to $resident kB instead of showing the read error"
}

cd "$work/run"
for kind in pipe device; do
  project=${scripted[$kind]#path }
  log="$work/first-$kind.log"
  rm -f "$layout"
  start_program "$log" "$program" "$project"
  expect_read_error "$project on the command line"
  sleep 0.2
  click_ui button OK
  expect_clean_end pentaro "the read error of $project at the start" "$log"
  sanitizer_clean
done

tour_start "$work/added.log" "$program" "$sample"
expect_draws
for kind in pipe device; do
  answer "${scripted[$kind]}"
  choose File "Open_(Add)"
  expect_read_error "${scripted[$kind]#path } added"
  press Error OK
  settle
done
finish_with_escape
echo "PASS"
