# Shared by the e2e scripts: a private Xvfb display with its helper (xclient.py),
# waiting bounded by what the program under test does, failing, the program in the
# background, and reading screenshots.
# Expects $work; sourced after the script has made that folder.
# Starting a process costs far more on some machines than anything a step checks:
# what runs many times a step uses the shell's own commands and the helper.
xvfb_pid=
demo_pid=
helper_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Failures go to the script's standard error also from a command whose own is silenced.
exec {report_fd}>&2
wait_note=
fail() {
  local note=
  if [ -s "$work/memory.txt" ]; then
    note=" ($(<"$work/memory.txt"))"
  elif [ -n "$demo_pid" ] && ! kill -0 "$demo_pid" 2>/dev/null; then
    note=" (the program has ended)"
  elif [ -n "$wait_note" ]; then
    note=" ($wait_note)"
  fi
  echo "FAIL: $*$note" >&"$report_fd"
  exit 1
}
# fail_with_log <log> <message>: the program's output, then the failure.
fail_with_log() { cat "$1" 2>/dev/null || true; fail "$2"; }

# nap <seconds>: a pause without a process of its own (a read that nothing answers).
exec {nap_fd}<> <(:)
nap() { read -rt "$1" -u "$nap_fd" _ || true; }

ticks_per_second=$(getconf CLK_TCK)

# process_of <time limit's process id>: the process it runs (the first child) in $process,
# or that process itself while it has none.
process_of() {
  process=
  read -r process _ <"/proc/$1/task/$1/children" 2>/dev/null || true
  [ -n "$process" ] || process=$1
}
# process_ticks <pid>: the processor time the process has used, in clock ticks, in $ticks.
process_ticks() {
  local stat fields
  ticks=0
  read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
  # after the name in parentheses: the state, then user and system time at 12 and 13
  read -ra fields <<<"${stat##*) }"
  ticks=$(( fields[11] + fields[12] ))
}
# process_busy <pid>: one of its threads runs or waits to run (R), or waits for the disk (D).
process_busy() {
  local task stat
  for task in /proc/"$1"/task/*/stat; do
    read -r stat <"$task" 2>/dev/null || continue
    stat=${stat##*) }
    case ${stat:0:1} in R | D) return 0 ;; esac
  done
  return 1
}
# watch: what a wait measures: the processor time (in $watched_ticks) of the program under
# test, or of the X server before there is one, and whether either of them is busy or
# waits to run ($watched_busy 1).
watch() {
  local server=
  watched_busy=0 watched_name="the X server"
  if [ -n "$xvfb_pid" ]; then
    process_of "$xvfb_pid"
    server=$process
    process_busy "$server" && watched_busy=1
  fi
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then
    process_of "$demo_pid"
    watched_name="the program"
    process_ticks "$process" || true
    [ "$watched_busy" = 1 ] || ! process_busy "$process" || watched_busy=1
  else
    process_ticks "${server:-$$}" || true
  fi
  watched_ticks=$ticks
}

# wait_for <seconds> <command...>: polls until the command succeeds. It gives up once the
# program under test (the X server before there is one) has used that many seconds of
# processor time since the wait began, or has waited that long with none of its threads
# (nor the X server's) running or ready to run: it works without getting there, or it
# waits for something that does not come. A program that a busy machine starves is ready
# to run and keeps the wait going. With $waits_need_program set, it also gives up once the
# program has ended. Why it gave up is in $wait_note, which fail adds.
wait_for() {
  local seconds=$1 first now idle_since polls=0
  shift
  wait_note=
  "$@" 2>/dev/null && return 0
  watch
  first=$watched_ticks
  idle_since=${EPOCHREALTIME//[!0-9]/}
  until "$@" 2>/dev/null; do
    if [ -n "${waits_need_program:-}" ] && [ -n "$demo_pid" ] && ! kill -0 "$demo_pid" 2>/dev/null; then
      wait_note="the program has ended"
      return 1
    fi
    # the processes are looked at every tenth of a second
    if [ $(( ++polls % 5 )) = 0 ]; then
      watch
      now=${EPOCHREALTIME//[!0-9]/}
      [ "$watched_busy" = 0 ] || idle_since=$now
      if [ $(( watched_ticks - first )) -ge $(( seconds * ticks_per_second )) ]; then
        wait_note="$watched_name used $seconds s of processor time meanwhile"
        return 1
      fi
      if [ $(( now - idle_since )) -ge $(( seconds * 1000000 )) ]; then
        wait_note="$watched_name waited $seconds s without running"
        return 1
      fi
    fi
    nap 0.02
  done
}

# The display and each program end by themselves after $display_limit and $program_limit
# seconds, also when this script is killed without its trap running: the test's own time
# limit (E2E_TIME_LIMIT, which the test's registration sets), 10 minutes without one.
time_limit=${E2E_TIME_LIMIT:-600}

# A free display: Xvfb picks it and writes its number. No reset when the last client
# leaves: a program connecting then would be refused.
exec 3>"$work/display.txt"
timeout "${display_limit:-$time_limit}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 10 test -s "$work/display.txt" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display.txt")"
wait_for 10 xdpyinfo >/dev/null || fail "display $DISPLAY not ready"
unset QT_QPA_PLATFORM

# The display's helper: answers in $reply (ask).
coproc XCLIENT { exec python3 "$(dirname "${BASH_SOURCE[0]}")/xclient.py"; }
helper_pid=$XCLIENT_PID
# ask <request...>: the helper's answer to the request (xclient.py) in $reply. It answers
# at once but for the time a request names (frames), and its start may take a while on a
# loaded machine: it has a minute more than that.
ask() {
  echo "$*" >&"${XCLIENT[1]}" 2>/dev/null || fail "the display's helper has ended (on '$*')"
  read -rt 60 -u "${XCLIENT[0]}" reply || fail "the display's helper did not answer '$*'"
  [[ $reply != "bad request"* ]] || fail "the display's helper: $reply"
}

# start_program <log> <program> [arguments...]: runs it in the background for
# $program_limit seconds at most, its output in the log; the process id of its time
# limit's process is $demo_pid.
start_program() {
  local log=$1; shift
  timeout "${program_limit:-$time_limit}" "$@" >"$log" 2>&1 &
  demo_pid=$!
}

# expect_main_window <title pattern> <name> <log>: the window comes up and the program
# still runs after 4 more seconds (loading and the first frames).
expect_main_window() {
  local title=$1 name=$2 log=$3
  window_up() { ask window "$title"; [ "$reply" != none ]; }
  wait_for 30 window_up || fail_with_log "$log" "the main window did not come up"
  sleep 4
  kill -0 "$demo_pid" 2>/dev/null || fail_with_log "$log" "$name ended early"
}

program_ended() { ! kill -0 "$demo_pid" 2>/dev/null; }
# expect_clean_end <name> <what ends it> <log>: the program ends with exit code 0, within
# 10 seconds (or $end_limit) of its processor time or of waiting.
expect_clean_end() {
  local name=$1 cause=$2 log=$3 status=0
  wait_for "${end_limit:-10}" program_ended || fail "$name did not end after $cause"
  wait "$demo_pid" || status=$?
  demo_pid=
  [ "$status" -eq 0 ] || fail_with_log "$log" "$name ended with $status"
}

shot() { import -window root "$work/$1.png"; }
# pixel <shot> <x> <y>: "r,g,b" in 0..255
pixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:; }

# expect_geometry_shows <shot> <crop WxH+X+Y>: expect_geometry on a screenshot taken once the
# program has drawn there (the helper sees more than 2% of it away from black).
expect_geometry_shows() {
  local width height x y
  IFS='x+' read -r width height x y <<<"$2"
  wait_for 30 drawn_in "$x" "$y" "$width" "$height" || true
  shot "$1"
  expect_geometry "$1" "$2"
}
drawn_in() { ask share "$@" 0 0 0 8; [ $(( 10#${reply/./} )) -gt 20000 ]; }
# shows_colour <x> <y> <r> <g> <b>: the screen shows about that colour there (within 5%).
shows_colour() { ask share "$1" "$2" 1 1 "$3" "$4" "$5" 5; [ "$reply" = 0.000000 ]; }

# expect_geometry <shot> <crop WxH+X+Y>: more than 2% of the cropped client area
# is lit on the black background.
expect_geometry() {
  local lit
  lit=$(convert "$work/$1.png" -crop "$2" +repage -colorspace gray -threshold 8% -format "%[fx:mean]" info:)
  echo "lit share of the client area: $lit"
  awk -v v="$lit" 'BEGIN { exit !(v > 0.02) }' || fail "no geometry on the screenshot (lit share $lit)"
}
