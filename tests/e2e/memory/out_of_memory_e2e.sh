#!/usr/bin/env bash
# A project far too big for the memory the program may use, added to the sample
# under an address-space limit (prlimit --as): the program says it has not enough
# memory (Pentaro: its read-error box) and goes on. The sample stays drawn and in the
# menus, the memory the load took is given back, and the next command is answered.
# The editor keeps a line drawn before: Save writes it as a save before the load did.
# The limit is the program's own peak on the sample at its start, measured here with
# the same environment, plus a margin; the project needs several times that margin.
# Arguments: program, run folder, sample file, work folder, kvxgen.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
kvxgen=$5
name=$(basename "$program")
if [ "$name" = pentaro ]; then
  fresh_run_folder "$work" "$run_dir" Pentaro.fx Pentaro107.xpm
  main_title=Pentaro
  title_frames=0
  quit=(File End)
else
  fresh_run_folder "$work" "$run_dir" FX
  main_title="${name^} 2014"
  quit=(File Exit)
fi
display_limit=290
program_limit=260
end_limit=30
source "$here/../support/tour.sh"
if [ "$name" = pentaro ]; then
  write_config_cfg "$work/run/config.cfg" 640 480
else
  write_appconfig "$work/run/appconfig.xml" 640 480
fi

# Room above the peak: enough for the commands on the sample and the threads of
# a load, a fraction of what the project needs.
margin_mb=768
# 1.3 million blocks of 36 vertices: about 1.9 GB of vertices in each program.
big=$work/big.KVX
"$kvxgen" "$big" --triangles 1000 --block-size 1.5 --seed 5 >/dev/null || fail "kvxgen did not write $big"

program_pid() { pgrep -P "$demo_pid" || true; }
status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# count_items <bar> <popup>...: how many items the last popup of the path shows.
count_items() {
  local menu=$1 tag name x y w h check enabled title count=0
  shift
  click_ui bar "$menu"
  while [ $# -gt 0 ]; do
    click_ui item "$1" "$menu"
    menu=$1
    shift
  done
  wait_for 10 ui_has item "" "$menu" || true
  nap 0.3
  while read -r tag name x y w h check enabled title; do
    [ "$tag" = item ] && [ "$title" = "$menu" ] && count=$((count + 1))
  done <"$layout"
  close_popups
  echo "$count"
}

cd "$work/run"
tour_start "$work/measure.log" "$program" "$sample"
expect_draws
peak_kb=$(status_kb "$(program_pid)" VmPeak)
[ "${peak_kb:-0}" -gt 0 ] || fail "no peak of $program"
choose "${quit[@]}"
finish "${quit[*]}"
limit=$(( (peak_kb + margin_mb * 1024) * 1024 ))
echo "peak on the sample $((peak_kb / 1024)) MB; limit $((limit / 1048576)) MB"

tour_start "$work/limited.log" prlimit --as="$limit" "$program" "$sample"
expect_draws
if [ "$name" = velmora ]; then
  objects=(View Visible_Objects Triangles)
  choose Tools Draw_Lines
  wait_for 10 popups_closed || true
  tool_gestures
  answer "path $work/before.KVX"
  choose File Save
  wait_for 20 test -s "$work/before.KVX" || fail_with_log "$log" "the line drawn was not saved"
  grep -q '"DrawnLines"' "$work/before.KVX" || fail "the save holds no line drawn: $(head -c 200 "$work/before.KVX")"
  settle
elif [ "$name" = lumora ]; then
  objects=(View Visible_Objects Triangles)
else
  objects=(Objects Blocks)
fi
items_before=$(count_items "${objects[@]}")
echo "${objects[*]}: $items_before items"
resident_before=$(status_kb "$(program_pid)" VmRSS)

if [ "$name" = pentaro ]; then
  open=(File "Open_(Add)")
  message="Error en la lectura del fichero."
else
  open=(File Open)
  message="Not enough memory to load that file."
fi
answer "path $big"
answer ok
choose "${open[@]}"
wait_for 120 answers_taken || fail_with_log "$log" "no box after the load of the big project: $(on_screen)"
expect_alive
grep -qF "message box answered: $message" "$log" || fail_with_log "$log" "the box did not say '$message'"
settle
# What the load took of resident memory goes back, but for a little that the
# allocator and the reading threads keep for later.
taken=$(( $(status_kb "$(program_pid)" VmHWM) - resident_before ))
kept=$(( $(status_kb "$(program_pid)" VmRSS) - resident_before ))
echo "the load took $((taken / 1024)) MB resident; $((kept / 1024)) MB of it stay"
[ "$kept" -lt $((64 * 1024 + taken / 4)) ] || fail "the program kept $((kept / 1024)) MB of the $((taken / 1024)) MB the load took"
items_after=$(count_items "${objects[@]}")
[ "$items_after" = "$items_before" ] || fail "${objects[*]} shows $items_after items after the load, $items_before before"

if [ "$name" = velmora ]; then
  answer "path $work/after.KVX"
  choose File Save
  wait_for 20 test -s "$work/after.KVX" || fail_with_log "$log" "no save after the load that failed"
  cmp "$work/before.KVX" "$work/after.KVX" || fail "the line drawn did not save as before the load"
  settle
fi
if [ "$name" = pentaro ]; then
  expect_view_moves choose View Sólid_face
else
  expect_view_moves choose View Presentation_mode Wire
fi
settle
choose "${quit[@]}"
finish "${quit[*]}"
echo "PASS"
