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

# The program itself, below the time limit's process.
viewer_pid() { pgrep -P "$demo_pid" || true; }
resident_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# expect_read_error <what>: the box "Error" comes within 20 seconds while the program
# grows by less than 400 MB.
expect_read_error() {
  local pid rss start
  start=$(resident_kb "$(viewer_pid)")
  for _ in $(seq 200); do
    ui_has dialog Error && break
    pid=$(viewer_pid)
    rss=$(resident_kb "${pid:-0}")
    [ $(( ${rss:-0} - ${start:-0} )) -lt 400000 ] ||
      fail_with_log "$log" "$1: the program grew from $start to $rss kB instead of showing the read error"
    sleep 0.1
  done
  ui_has dialog Error || fail_with_log "$log" "$1: no read-error box (the program waits: $(cat "/proc/$(viewer_pid)/wchan" 2>/dev/null))"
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
